#include "exact/decimal.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace exact {
namespace {

// Exponents beyond this push any non-zero digit far past every digit
// limit; clamping keeps the position arithmetic away from overflow.
constexpr int64 kExponentClamp = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a number text as they were found.
struct Scan {
  bool negative = false;
  std::string_view integer;
  std::string_view fraction;
  int64 exponent = 0;
  const char* end = nullptr;  // behind the last character that belongs to the number
};

const char* SkipDigits(const char* p, const char* last) {
  while (p != last && IsDigit(*p)) ++p;
  return p;
}

// Scans the longest number at p: sign, digits, point, digits, and an
// exponent when digits follow its letter and sign. False when the mantissa
// has no digit.
bool ScanNumber(const char* p, const char* last, Scan& scan) {
  if (p != last && (*p == '+' || *p == '-')) {
    scan.negative = *p == '-';
    ++p;
  }
  const char* const integer_end = SkipDigits(p, last);
  scan.integer = std::string_view(p, static_cast<std::size_t>(integer_end - p));
  p = integer_end;
  if (p != last && *p == '.') {
    const char* const fraction_end = SkipDigits(p + 1, last);
    scan.fraction = std::string_view(p + 1, static_cast<std::size_t>(fraction_end - p - 1));
    p = fraction_end;
  }
  if (scan.integer.empty() && scan.fraction.empty()) return false;
  scan.end = p;

  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool exponent_negative = false;
    if (q != last && (*q == '+' || *q == '-')) {
      exponent_negative = *q == '-';
      ++q;
    }
    if (q != last && IsDigit(*q)) {
      int64 exponent = 0;
      for (; q != last && IsDigit(*q); ++q) {
        exponent = std::min(exponent * 10 + (*q - '0'), kExponentClamp);
      }
      scan.exponent = exponent_negative ? -exponent : exponent;
      scan.end = q;
    }
  }
  return true;
}

// The exact value of a scanned number, if it has at most max_digits digits.
ParseStatus Assemble(const Scan& scan, int max_digits, Decimal& out) {
  assert(max_digits >= 0 && max_digits <= kMaxPow10Of128);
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
  const char* const last = text.data() + text.size();
  Scan scan;
  if (!ScanNumber(text.data(), last, scan) || scan.end != last) return ParseStatus::kNotNumber;
  return Assemble(scan, max_digits, out);
}

ParseStatus ParseDecimalPrefix(const char* first, const char* last, int max_digits, Decimal& out) {
  const char* p = first;
  while (p != last && *p != '\0' && std::strchr(" \t\n\v\f\r", *p) != nullptr) ++p;
  Scan scan;
  if (!ScanNumber(p, last, scan)) {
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
