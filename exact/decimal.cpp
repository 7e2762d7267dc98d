#include "exact/decimal.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "text/number_scan.h"

namespace exact {
namespace {

using Scan = text::NumberParts;

// The exact value of a scanned number, if it has at most max_digits digits.
ParseStatus Assemble(const Scan& scan, int max_digits, Decimal& out) {
  assert(max_digits >= 0 && max_digits <= kMaxPow10Of128);
  if (scan.exponent == 0 && scan.integer.size() + scan.fraction.size() <= kMaxPow10Of64 &&
      max_digits >= kMaxPow10Of64) {
    // No exponent and few digits, as amounts are written: the digits in a
    // word (the scanner's when it gathered them), the zeros behind the last
    // decimal dropped. No more digits than the limit, so no count.
    std::uint64_t coefficient = scan.has_significand ? scan.significand : 0;
    if (!scan.has_significand) {
      for (const char c : scan.integer)
        coefficient = coefficient * 10 + static_cast<unsigned>(c - '0');
      for (const char c : scan.fraction)
        coefficient = coefficient * 10 + static_cast<unsigned>(c - '0');
    }
    auto decimals = static_cast<int32>(scan.fraction.size());
    if (coefficient == 0) decimals = 0;
    while (decimals > 0 && coefficient % 10 == 0) {
      coefficient /= 10;
      --decimals;
    }
    out = Decimal{scan.negative, coefficient, decimals};
    return ParseStatus::kOk;
  }
  // Mantissa digit k (integer digits first) stands at the power of ten
  // integer.size() - 1 - k + exponent.
  const std::size_t count = scan.integer.size() + scan.fraction.size();
  auto digit_at = [&scan](std::size_t k) {
    return k < scan.integer.size() ? scan.integer[k] : scan.fraction[k - scan.integer.size()];
  };
  std::size_t first = 0;
  while (first < count && digit_at(first) == '0') ++first;
  if (first == count) {
    out = Decimal{scan.negative, 0, 0};
    return ParseStatus::kOk;
  }
  std::size_t last = count - 1;
  while (digit_at(last) == '0') --last;

  const int64 top = static_cast<int64>(scan.integer.size()) + scan.exponent;
  const int64 high = top - 1 - static_cast<int64>(first);  // power of the first non-zero digit
  const int64 low = top - 1 - static_cast<int64>(last);    // power of the last one
  const int64 integer_digits = std::max<int64>(high + 1, 0);
  const int64 decimals = std::max<int64>(-low, 0);
  if (integer_digits + decimals > max_digits) return ParseStatus::kTooManyDigits;

  uint128 coefficient = 0;
  for (std::size_t k = first; k <= last; ++k) {
    coefficient = coefficient * 10 + static_cast<unsigned>(digit_at(k) - '0');
  }
  // Zeros between the last non-zero digit and the decimal point.
  if (low > 0) coefficient *= Pow10(static_cast<int>(low));
  out = Decimal{scan.negative, coefficient, static_cast<int32>(decimals)};
  return ParseStatus::kOk;
}

}  // namespace

ParseStatus ParseDecimal(std::string_view text, int max_digits, Decimal& out) {
  Scan scan;
  if (!text::ScanNumber(text, scan)) return ParseStatus::kNotNumber;
  return Assemble(scan, max_digits, out);
}

ParseStatus DecimalOf(const text::NumberParts& parts, int max_digits, Decimal& out) {
  return Assemble(parts, max_digits, out);
}

ParseStatus ParseDecimalPrefix(const char* first, const char* last, int max_digits, Decimal& out) {
  Scan scan;
  if (!text::ScanNumberPrefix(std::string_view(first, static_cast<std::size_t>(last - first)),
                              scan)) {
    out = Decimal{scan.negative, 0, 0};
    return ParseStatus::kOk;
  }
  return Assemble(scan, max_digits, out);
}

std::string ParseMessage(ParseStatus status, std::string_view kind, std::string_view text,
                         int max_digits) {
  std::string message(kind);
  message += " '";
  message += text;
  switch (status) {
    case ParseStatus::kOk:
      message += "' is a number";
      break;
    case ParseStatus::kNotNumber:
      message += "' is not a decimal number ([+-]digits[.digits][e[+-]digits])";
      break;
    case ParseStatus::kTooManyDigits:
      message += "' has more digits than the exact arithmetic holds: at most ";
      message += std::to_string(max_digits);
      message +=
          " digits, counted from the first non-zero integer digit to the last non-zero "
          "decimal";
      break;
  }
  return message;
}

std::string ToString(const Decimal& value) {
  std::string digits;
  uint128 c = value.coefficient;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(c % 10)));
    c /= 10;
  } while (c != 0);
  const auto scale = static_cast<std::size_t>(value.scale);
  if (scale > 0) {
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
  }
  return value.negative ? "-" + digits : digits;
}

}  // namespace exact
