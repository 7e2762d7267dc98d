/*
 * Reads number texts into parts and doubles, and writes conversion results as plain decimals.
 * Reading tries a cheap exact way first and falls back on the general scanner or from_chars.
 * Writing has its own routines for scales 0, 2 and the kept decimals, and a general one for the
 * rest. The writers return the end of what they wrote and add no terminating zero; room at out is
 * the caller's to provide.
 */
#include "batch/number_text.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <iterator>
#include <system_error>

#include "exact/output_texts.h"
#include "text/digit_writer.h"
#include "text/digits.h"
#include "text/plain_decimal.h"

namespace batch {
bool SplitOtherDecimal(std::string_view text, DecimalParts& parts) {
  // Checked before parts is touched or the scanner runs.
  if (text.size() > kMaxNumberTextLength) return false;
  parts = DecimalParts{};
  if (!text::ScanNumber(text, parts)) return false;
  // An exponent of 200000 becomes 100000, still far beyond a double with at most 64 digits, and
  // later sums with digit counts stay small.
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
  // The value may wrap around on a long text; it is used below only when the digits are at most
  // kWordDigits.
  for (; text::IsDigit(*p); ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
  const auto count = static_cast<std::size_t>(p - digits);
  if (count == 0 || count > kMaxNumberTextLength) return nullptr;
  std::size_t decimals = 0;
  if (*p != '\0') {
    // Tested from left to right, so the terminating zero stops the reading before a byte behind
    // it.
    if (p[0] != 'e' || p[1] != '-' || !text::IsDigit(p[2])) return nullptr;
    for (p += 2; text::IsDigit(*p); ++p) {
      decimals = decimals * 10 + static_cast<std::size_t>(*p - '0');
      // Tested at each digit, so decimals never gets above 209 and cannot overflow, however long
      // the exponent.
      if (decimals > kMaxConversionDecimals) return nullptr;
    }
    if (*p != '\0') return nullptr;
  }
  parts.negative = negative;
  // Points into text, which must outlive parts. "5113e-2" gives the integer 5113 and the exponent
  // -2, written as 51.13.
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
  // A refused scale leaves parts empty and out untouched.
  if (value.scale < 0 || value.scale > static_cast<int32>(kMaxConversionDecimals)) return nullptr;
  const char* const end = exact::WriteDigits(value.coefficient, digits);
  const auto count = static_cast<std::size_t>(end - digits);
  parts.negative = value.negative;
  parts.integer = std::string_view(digits, count);
  parts.exponent = -static_cast<int64>(value.scale);
  if (count <= kWordDigits) {
    // The cast loses nothing, as so few digits fit the word.
    parts.significand = static_cast<std::uint64_t>(value.coefficient);
    parts.has_significand = true;
  }
  return text::WritePlainDecimal(out, parts, decimal);
}

namespace {

constexpr std::uint64_t kEightDigits = 100000000;

// v < 10^width as exactly width digits.
void WriteFixedDigits(std::uint64_t v, int32 width, char* out) {
  // Runs over places, not until v is 0, so leading zeros are kept: 5 in width 3 gives 005.
  for (char* p = out + width; p > out; v /= 10) *--p = static_cast<char>('0' + v % 10);
}

// Amounts in hundredths: the whole units, the point and one pair.
char* WriteCents(std::uint64_t units, char* out, char decimal) {
  // 5113 splits into 51 before the point and 13 behind it.
  char* const point = text::WriteDigits(units / 100, out);
  *point = decimal;
  const auto cents = static_cast<unsigned>(units % 100);
  point[1] = static_cast<char>('0' + cents / 10);
  point[2] = static_cast<char>('0' + cents % 10);
  return point + 3;
}

// Cut-off parts in units of 10^-10: the whole units, the point, two
// decimals, then eight.
char* WriteTenDecimals(std::uint64_t units, char* out, char decimal) {
  constexpr auto kUnit = static_cast<std::uint64_t>(exact::kPowersOfTen[exact::kKeptDecimals]);
  char* point = out;
  if (units < kUnit) {
    *point++ = '0';  // as every cut-off part of a conversion
  } else {
    point = text::WriteDigits(units / kUnit, out);
  }
  *point = decimal;
  // A fraction of 1234567890 splits into 12 and 34567890, as the eight-digit writer takes the rest
  // in one go.
  const std::uint64_t fraction = units % kUnit;
  const auto first = static_cast<unsigned>(fraction / kEightDigits);
  point[1] = static_cast<char>('0' + first / 10);
  point[2] = static_cast<char>('0' + first % 10);
  text::WriteEightDigits(static_cast<std::uint32_t>(fraction % kEightDigits), point + 3);
  // The point and its ten decimals.
  return point + 11;
}

}  // namespace

char* WriteWordsPlain(const exact::WordResult& words, char delimiter, char* out, char decimal) {
  // Hundredths, or whole units (a third of the euro's currencies have no
  // minor unit), without the general writer's call.
  *out = '-';
  // The minus is written without a test; when the value is not negative, its first digit lands on
  // the same byte and replaces it.
  char* const digits = out + (words.negative ? 1 : 0);
  // WriteUnitsPlain gets out and not digits, because it places the sign itself.
  out = words.decimals == 2 ? WriteCents(words.rounded, digits, decimal)
        : words.decimals == 0
            ? text::WriteDigits(words.rounded, digits)
            : WriteUnitsPlain(words.negative, words.rounded, words.decimals, out, decimal);
  *out++ = delimiter;
  *out = '-';
  // The part cut off has ten decimals whatever the currency's own count is.
  return WriteTenDecimals(words.diff, out + (words.diff_negative ? 1 : 0), decimal);
}

char* WriteUnitsPlain(bool negative, std::uint64_t units, int32 decimals, char* out, char decimal) {
  // Up to 18 the power of ten below fits the 64-bit word.
  assert(decimals >= 0 && decimals <= 18);
  *out = '-';
  out += negative ? 1 : 0;
  switch (decimals) {
    case 0:
      return text::WriteDigits(units, out);
    case 2:
      return WriteCents(units, out, decimal);
    case exact::kKeptDecimals:
      return WriteTenDecimals(units, out, decimal);
    default:
      break;
  }
  const auto unit = static_cast<std::uint64_t>(exact::Pow10(decimals));
  char* const point = text::WriteDigits(units / unit, out);
  *point = decimal;
  // The fixed width keeps zeros behind the point: 12005 with 3 decimals gives 12.005, not 12.5.
  WriteFixedDigits(units % unit, decimals, point + 1);
  return point + 1 + decimals;
}

ParsedNumber ParseNumber(std::string_view text) {
  ParsedNumber parsed;
  // The status starts as kNotNumber, so a plain return reports that.
  if (!SplitDecimal(text, parsed.parts)) return parsed;
  const DecimalParts& parts = parsed.parts;
  // Takes most short amounts: 1.25 is 125 / 100, rounded once. Digits above 2^53, or powers of ten
  // beyond 22 either way, go on to from_chars.
  if (ExactDouble(parts, parsed.value)) {
    parsed.status = NumberStatus::kOk;
    return parsed;
  }
  // from_chars takes no plus sign; the grammar is checked, so it reads
  // everything behind the sign.
  const std::size_t sign = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const char* first = text.data() + sign;
  const char* last = text.data() + text.size();
  double magnitude = 0.0;
  const auto [end, ec] = std::from_chars(first, last, magnitude, std::chars_format::general);
  // Covers values too large and too small; value stays 0 and parts stay filled.
  if (ec == std::errc::result_out_of_range) {
    parsed.status = NumberStatus::kOutOfRange;
    return parsed;
  }
  if (ec != std::errc() || end != last) return parsed;
  parsed.status = NumberStatus::kOk;
  // The sign was skipped above, so it is put back here.
  parsed.value = parsed.parts.negative ? -magnitude : magnitude;
  return parsed;
}

}  // namespace batch
