#include "batch/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <system_error>

#include "exact/output_texts.h"
#include "text/digits.h"
#include "text/plain_decimal.h"

namespace batch {
namespace {

// [+-]digits[.digits] with one to kWordDigits digits, or false (nothing
// written) for the scanner to take: the parts text::ScanNumber gives.
bool SplitPlain(std::string_view text, DecimalParts& parts) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  const char* const integer = p;
  std::uint64_t value = 0;
  for (; p != end && text::IsDigit(*p); ++p)
    value = value * 10 + static_cast<std::uint64_t>(*p - '0');
  const auto integer_digits = static_cast<std::size_t>(p - integer);
  std::string_view fraction;
  if (p != end && *p == '.') {
    const char* const first = ++p;
    for (; p != end && text::IsDigit(*p); ++p) {
      value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    }
    fraction = std::string_view(first, static_cast<std::size_t>(p - first));
  }
  const std::size_t digits = integer_digits + fraction.size();
  if (p != end || digits == 0 || digits > kWordDigits) return false;
  parts = DecimalParts{};
  parts.negative = negative;
  parts.integer = std::string_view(integer, integer_digits);
  parts.fraction = fraction;
  parts.length = text.size();
  parts.has_significand = true;
  parts.significand = value;
  return true;
}

}  // namespace

bool SplitDecimal(std::string_view text, DecimalParts& parts) {
  if (text.size() > kMaxNumberTextLength) return false;
  if (SplitPlain(text, parts)) return true;
  parts = DecimalParts{};
  if (!text::ScanNumber(text, parts)) return false;
  parts.exponent = std::clamp<int64>(parts.exponent, -kExponentLimit, kExponentLimit);
  return true;
}

char* WriteConversionPlain(const char* text, char* out, DecimalParts& parts, char decimal) {
  // The conversion's form, read in one pass as it is written for every
  // row: an optional '-', digits, and "e-" with the decimals behind them.
  parts = DecimalParts{};
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* const digits = p;
  std::uint64_t value = 0;
  for (; text::IsDigit(*p); ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
  const auto count = static_cast<std::size_t>(p - digits);
  if (count == 0 || count > kMaxNumberTextLength) return nullptr;
  std::size_t decimals = 0;
  if (*p != '\0') {
    if (p[0] != 'e' || p[1] != '-' || !text::IsDigit(p[2])) return nullptr;
    for (p += 2; text::IsDigit(*p); ++p) {
      decimals = decimals * 10 + static_cast<std::size_t>(*p - '0');
      if (decimals > kMaxConversionDecimals) return nullptr;
    }
    if (*p != '\0') return nullptr;
  }
  parts.negative = negative;
  parts.integer = std::string_view(digits, count);
  parts.exponent = -static_cast<int64>(decimals);
  parts.length = static_cast<std::size_t>(p - text);
  if (count <= kWordDigits) {
    parts.significand = value;
    parts.has_significand = true;
  }
  static_assert(kPlainConversionRoom >= kMaxNumberTextLength + kMaxConversionDecimals + 3);
  return text::WritePlainDecimal(out, parts, decimal);
}

char* WriteDecimalPlain(const exact::Decimal& value, char (&digits)[kDecimalDigitsRoom], char* out,
                        DecimalParts& parts, char decimal) {
  parts = DecimalParts{};
  if (value.scale < 0 || value.scale > static_cast<int32>(kMaxConversionDecimals)) return nullptr;
  const char* const end = exact::WriteDigits(value.coefficient, digits);
  const auto count = static_cast<std::size_t>(end - digits);
  parts.negative = value.negative;
  parts.integer = std::string_view(digits, count);
  parts.exponent = -static_cast<int64>(value.scale);
  if (count <= kWordDigits) {
    parts.significand = static_cast<std::uint64_t>(value.coefficient);
    parts.has_significand = true;
  }
  return text::WritePlainDecimal(out, parts, decimal);
}

namespace {

// 10^0 to 10^22: the powers of ten that are exactly doubles.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactSignificands = std::uint64_t{1} << 53;

}  // namespace

ParsedNumber ParseNumber(std::string_view text) {
  ParsedNumber parsed;
  if (!SplitDecimal(text, parsed.parts)) return parsed;
  const DecimalParts& parts = parsed.parts;
  const int64 power = parts.exponent - static_cast<int64>(parts.fraction.size());
  constexpr auto kExactPowers = static_cast<int64>(std::size(kExactPowersOfTen));
  if (parts.has_significand && parts.significand <= kExactSignificands && power > -kExactPowers &&
      power < kExactPowers) {
    // Digits and power of ten both exact doubles: one correctly rounded
    // multiplication or division gives the correctly rounded value of the
    // text, the same double as the full reading below.
    const auto digits = static_cast<double>(parts.significand);
    const double magnitude =
        power < 0 ? digits / kExactPowersOfTen[-power] : digits * kExactPowersOfTen[power];
    parsed.status = NumberStatus::kOk;
    parsed.value = parts.negative ? -magnitude : magnitude;
    return parsed;
  }
  // from_chars takes no plus sign; the grammar is checked, so it reads
  // everything behind the sign.
  const std::size_t sign = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const char* first = text.data() + sign;
  const char* last = text.data() + text.size();
  double magnitude = 0.0;
  const auto [end, ec] = std::from_chars(first, last, magnitude, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    parsed.status = NumberStatus::kOutOfRange;
    return parsed;
  }
  if (ec != std::errc() || end != last) return parsed;
  parsed.status = NumberStatus::kOk;
  parsed.value = parsed.parts.negative ? -magnitude : magnitude;
  return parsed;
}

}  // namespace batch
