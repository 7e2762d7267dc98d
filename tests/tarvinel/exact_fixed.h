// A slow, independent reference for fixed-point rounding: the exact decimal
// expansion of a double by big-integer arithmetic, rounded halves away from
// zero by looking at the first dropped digit.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// Decimal digits of a non-negative big integer, base 10^9 limbs, low first.
class BigDecimal {
 public:
  explicit BigDecimal(std::uint64_t value) {
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % kBase));
      value /= kBase;
    } while (value != 0);
  }
  void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % kBase);
      carry = product / kBase;
    }
    while (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry % kBase));
      carry /= kBase;
    }
  }
  std::string Digits() const {
    std::string text = std::to_string(limbs_.back());
    for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
      const std::string limb = std::to_string(*it);
      text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
  }

 private:
  static constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint32_t> limbs_;
};

// "%.<decimals>f" of finite x with halves rounded away from zero.
inline std::string ExactFixed(double x, int decimals) {
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(x), &exponent);
  // |x| = mantissa * 2^binary_exponent with an integer mantissa.
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int binary_exponent = exponent - 53;
  BigDecimal value(mantissa);
  int places = 0;  // the decimal digits of `value` behind the point
  for (; binary_exponent > 0; --binary_exponent) value.MultiplyBy(2);
  for (; binary_exponent < 0; ++binary_exponent, ++places) value.MultiplyBy(5);

  std::string digits = value.Digits();
  if (static_cast<int>(digits.size()) <= places) {
    digits.insert(0, places + 1 - digits.size(), '0');
  }
  std::string integer = digits.substr(0, digits.size() - places);
  std::string fraction_digits = digits.substr(digits.size() - places);
  if (static_cast<int>(fraction_digits.size()) < decimals) {
    fraction_digits.append(decimals - fraction_digits.size(), '0');
  }
  const bool round_up =
      static_cast<int>(fraction_digits.size()) > decimals && fraction_digits[decimals] >= '5';
  std::string kept = integer + fraction_digits.substr(0, decimals);
  if (round_up) {
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
    if (i < 0) {
      kept = std::string(1, '1') + kept;
    } else {
      ++kept[i];
    }
  }
  const std::size_t integer_length = kept.size() - decimals;
  std::string text = std::signbit(x) ? "-" : "";
  text += kept.substr(0, integer_length);
  if (decimals > 0) {
    text += '.';
    text += kept.substr(integer_length);
  }
  return text;
}

}  // namespace reference
