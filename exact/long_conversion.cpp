/*
 * Converts amounts of any length by schoolbook arithmetic on strings of decimal digits. The amount
 * is split into a sign and a magnitude; the magnitude is multiplied or divided by 64-bit rate
 * coefficients, while scales become shifts of the decimal point. Each step yields a value cut one
 * place finer than needed, and that extra digit decides the rounding. The sign returns only when
 * the text is written.
 */
#include "exact/long_conversion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "exact/exact_conversion.h"
#include "exact/wide_integer.h"
#include "tarvinel/selection.h"

namespace exact {
namespace {

using enum tarvinel::Selection;

// A magnitude's decimal digits, most significant first, without leading
// zeros but one for 0.
using Digits = std::string;

constexpr int kEuroDecimals = 3;
constexpr int kHundredthsDecimals = 2;

void TrimLeadingZeros(Digits& d) {
  const std::size_t first = d.find_first_not_of('0');
  if (first == Digits::npos) {
    d.assign(1, '0');  // not = "0": g++ 12 warns falsely of an overlap there
    return;
  }
  d.erase(0, first);
}

// floor(d x 10^shift), for a shift of either sign.
Digits Shift(Digits d, long shift) {
  if (shift >= 0) {
    // Zero takes no padding, or it would lose its single-digit form.
    if (d != "0") d.append(static_cast<std::size_t>(shift), '0');
    return d;
  }
  const auto cut = static_cast<std::size_t>(-shift);
  if (cut >= d.size()) return "0";
  d.resize(d.size() - cut);
  return d;
}

// Works from the last digit up and reverses at the end. The carry stays below factor, so v stays
// below 10 x factor and fits 128 bits easily.
Digits Multiply(const Digits& d, std::uint64_t factor) {
  Digits out;
  uint128 carry = 0;
  for (auto it = d.rbegin(); it != d.rend(); ++it) {
    const uint128 v = static_cast<uint128>(*it - '0') * factor + carry;
    out.push_back(static_cast<char>('0' + static_cast<int>(v % 10)));
    carry = v / 10;
  }
  // The carry left over can still have many digits, up to those of factor.
  for (; carry != 0; carry /= 10)
    out.push_back(static_cast<char>('0' + static_cast<int>(carry % 10)));
  std::reverse(out.begin(), out.end());
  TrimLeadingZeros(out);
  return out;
}

// floor(d / divisor), divisor not zero.
Digits Divide(const Digits& d, std::uint64_t divisor) {
  Digits out;
  uint128 rest = 0;
  for (const char c : d) {
    rest = rest * 10 + static_cast<uint128>(c - '0');
    // rest was below divisor before this digit came down, so the quotient is 0 to 9 and fits one
    // character.
    out.push_back(static_cast<char>('0' + static_cast<int>(rest / divisor)));
    rest %= divisor;
  }
  TrimLeadingZeros(out);
  return out;
}

Digits AddOne(Digits d) {
  for (auto it = d.rbegin(); it != d.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return d;
    }
    *it = '0';
  }
  // Only nines get here: "999" has become "000" and returns as "1000".
  return "1" + d;
}

// A magnitude |v| = digits x 10^-scale.
struct Magnitude {
  Digits digits = "0";
  long scale = 0;
};

// The magnitude at `decimals` places from floor(|v| x 10^(decimals+1)):
// the last digit decides, for halves away from zero as for the payments
// rule, whatever lies below it.
Digits RoundLastDigit(const Digits& finer, Rounding rounding) {
  const char last = finer.back();
  const Digits cut = Shift(finer, -1);
  // With finer "10221", the payments rule gives "1023" and half-away gives "1022".
  const bool up = rounding == Rounding::kBgPayments ? last != '0' : last >= '5';
  return up ? AddOne(cut) : cut;
}

// floor(|v| x 10^places) of v = m x rate, v = m / rate.
Digits ProductAt(const Magnitude& m, const Decimal& rate, long places) {
  // The product is exact and has the scales of both factors; the single cut comes in the shift.
  return Shift(Multiply(m.digits, static_cast<std::uint64_t>(rate.coefficient)),
               places - m.scale - rate.scale);
}
Digits QuotientAt(const Magnitude& m, const Decimal& rate, long places) {
  // floor(floor(x) / n) = floor(x / n) for a whole n.
  return Divide(Shift(m.digits, places - m.scale + rate.scale),
                static_cast<std::uint64_t>(rate.coefficient));
}

// Accepts "5." and ".5", but not "", "-" or "."; a second point stays in the fraction and fails
// the digit check. Trimming leading zeros leaves the scale valid, since it counts from the right.
bool Parse(std::string_view text, bool& negative, Magnitude& m) {
  negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  Digits digits(text.substr(0, point));
  if (point != std::string_view::npos) {
    const std::string_view fraction = text.substr(point + 1);
    digits.append(fraction);
    m.scale = static_cast<long>(fraction.size());
  }
  if (digits.empty() || digits.find_first_not_of("0123456789") != Digits::npos) return false;
  TrimLeadingZeros(digits);
  m.digits = std::move(digits);
  return true;
}

// A usable fixed rate of a code, or nullptr.
const Decimal* RateOf(const ExactRates& rates, const char* iso) {
  const int16 index = rates.Find(iso);
  const Decimal* rate = index >= 0 ? rates.FixedRate(index) : nullptr;
  // ProductAt and QuotientAt narrow the coefficient to 64 bits, and QuotientAt divides by it, so
  // larger values and zero must stop here.
  if (rate == nullptr || rate->IsZero() ||
      rate->coefficient > std::numeric_limits<std::uint64_t>::max()) {
    return nullptr;
  }
  return rate;
}

std::string PlainText(bool negative, Digits digits, int decimals) {
  // Pads so that one digit stands before the point: "5" with two decimals becomes "005", then
  // "0.05".
  if (digits.size() <= static_cast<std::size_t>(decimals)) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  if (decimals > 0) digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  return (negative ? "-" : "") + digits;
}

}  // namespace

std::optional<std::string> ConvertAtFixedRates(const ExactRates& rates, const char* ISO_in,
                                               std::string_view amount, const char* ISO_out,
                                               Rounding rounding) {
  bool negative = false;
  Magnitude m;
  if (!Parse(amount, negative, m)) return std::nullopt;
  const int16 selection = SelectionOf(rates, ISO_in, ISO_out);
  const Decimal* source = nullptr;
  const Decimal* target = nullptr;
  if (selection == kFixedToEuro || selection == kFixedToFixed) {
    if ((source = RateOf(rates, ISO_in)) == nullptr) return std::nullopt;
  }
  if (selection == kEuroToFixed || selection == kFixedToFixed) {
    if ((target = RateOf(rates, ISO_out)) == nullptr) return std::nullopt;
  }
  int decimals = kHundredthsDecimals;
  // A non-null target means RateOf found ISO_out, so the index is not -1 here. A euro result
  // leaves target null and keeps two decimals.
  if (target != nullptr && rates.WholeUnits(rates.Find(ISO_out))) decimals = 0;
  const long finer = decimals + 1;

  Digits at_finer;
  switch (selection) {
    case kEuroToEuro:
      at_finer = Shift(m.digits, finer - m.scale);
      break;
    case kEuroToFixed:
      at_finer = ProductAt(m, *target, finer);
      break;
    case kFixedToEuro:
      at_finer = QuotientAt(m, *source, finer);
      break;
    case kFixedToFixed: {
      // 100 at a source rate of 1.95583 is cut to 511291 at four places and rounds to 51129, that
      // is 51.129 euro. This step rounds half away whatever rule the caller chose for the result.
      const Magnitude euro{
          RoundLastDigit(QuotientAt(m, *source, kEuroDecimals + 1), Rounding::kHalfAway),
          kEuroDecimals};
      at_finer = ProductAt(euro, *target, finer);
      break;
    }
    default:
      return std::nullopt;
  }
  // A negative amount that rounds to zero keeps its sign, as in "-0.00".
  return PlainText(negative, RoundLastDigit(at_finer, rounding), decimals);
}

}  // namespace exact
