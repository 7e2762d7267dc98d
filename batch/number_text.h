// Decimal number texts of a ledger: the amounts and rates read from CSV
// fields, and the exponent texts of the conversion turned into plain
// decimals. Nothing here depends on the locale; the grammar is the shared
// scanner's.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "exact/decimal.h"
#include "exact/exact_conversion.h"
#include "rdmirva/types.h"
#include "text/number_scan.h"

namespace batch {

// The longest number text a field may hold. It keeps the exact control
// totals small: a finite non-zero double with at most this many digits
// has no digit beyond the 400th decimal.
inline constexpr std::size_t kMaxNumberTextLength = 64;

// A number text split at its parts (text::NumberParts, ungrouped), its
// exponent saturated at +-kExponentLimit; the digits as one number when
// they are at most kWordDigits.
struct DecimalParts : text::NumberParts {};

// The most digits whose number fits a signed 64-bit word whatever they are.
inline constexpr std::size_t kWordDigits = text::kSignificandDigits;

inline constexpr int32 kExponentLimit = 100000;

// [+-]digits[.digits] with one to kWordDigits digits, or false (nothing
// written) for the scanner to take: the parts text::ScanNumber gives.
inline bool SplitPlainDecimal(std::string_view text, DecimalParts& parts) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  // Digits taken while they stand: an unsigned byte minus '0' is below 10
  // for a digit only.
  std::uint64_t value = 0;
  auto digits_from = [&p, end, &value](const char* first) {
    for (p = first; p != end; ++p) {
      const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    return static_cast<std::size_t>(p - first);
  };
  const char* const integer = p;
  const std::size_t integer_digits = digits_from(integer);
  std::string_view fraction;
  if (p != end && *p == '.') {
    const char* const first = p + 1;
    fraction = std::string_view(first, digits_from(first));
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

// Every other text, by the scanner.
bool SplitOtherDecimal(std::string_view text, DecimalParts& parts);

namespace plain_detail {

// The value of the `count` (0 to 8) digits at q, eight bytes readable there:
// the digits moved to the top of a word, zeros below them as leading
// digits, then summed in pairs, fours and eights by multiplications whose
// partial products stay in their lanes.
inline std::uint64_t DigitsOfEight(const char* q, std::size_t count) {
  std::uint64_t word;
  std::memcpy(&word, q, sizeof word);
  const auto half = static_cast<unsigned>(32 - 4 * count);  // two shifts: count 0 drops all
  word = (word << half) << half;
  word = ((word & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
  word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
  return ((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;
}

// The value of the `count` (0 to 16) digits at q, sixteen bytes readable.
inline std::uint64_t DigitsOfSixteen(const char* q, std::size_t count) {
  if (count <= 8) return DigitsOfEight(q, count);
  return DigitsOfEight(q, count - 8) * 100000000u + DigitsOfEight(q + count - 8, 8);
}

}  // namespace plain_detail

// Bytes a text of ReadShortPlainDecimal needs readable from its start: a
// sign, the sixteen bytes it classifies, and sixteen behind its point.
inline constexpr std::size_t kShortPlainReadable = 34;

// SplitPlainDecimal's reading of a text of at most 16 bytes behind its
// sign, with kShortPlainReadable bytes readable from its start (as a field
// followed by the rest of its record has): the sign, the digits as one
// number and how many stand behind the point, the text's bytes classified
// sixteen at a time instead of one by one. False, nothing written, for
// SplitPlainDecimal to decide.
inline bool ReadShortPlainDecimal(std::string_view text, bool& negative, std::uint64_t& significand,
                                  int32& decimals) {
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (text.empty()) return false;
  const bool signed_text = text[0] == '-' || text[0] == '+';
  const char* const body = text.data() + (signed_text ? 1 : 0);
  const std::size_t size = text.size() - (signed_text ? 1 : 0);
  if (size == 0 || size > 16) return false;
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(body));
  // A digit less '0' is below 10: below -118 once its top bit is flipped.
  const __m128i offset = _mm_xor_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('0')),
                                       _mm_set1_epi8(static_cast<char>(0x80)));
  const auto digits = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmplt_epi8(offset, _mm_set1_epi8(static_cast<char>(0x80 + 10)))));
  const auto points =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  const unsigned inside = (1u << size) - 1;
  const unsigned point = points & inside;
  // Digits and at most one point, and a digit among them.
  if (((digits | point) & inside) != inside || (point & (point - 1)) != 0 ||
      (digits & inside) == 0) {
    return false;
  }
  const std::size_t integer = point != 0 ? static_cast<std::size_t>(std::countr_zero(point)) : size;
  const std::size_t fraction = point != 0 ? size - integer - 1 : 0;
  negative = text[0] == '-';
  significand = plain_detail::DigitsOfSixteen(body, integer) *
                    static_cast<std::uint64_t>(exact::Pow10(static_cast<int>(fraction))) +
                plain_detail::DigitsOfSixteen(body + integer + 1, fraction);
  decimals = static_cast<int32>(fraction);
  return true;
#else
  (void)text;
  (void)negative;
  (void)significand;
  (void)decimals;
  return false;
#endif
}

// Splits a plain number text (text::NumberForm's default). False when it
// has another form or is longer than kMaxNumberTextLength. Amounts as most
// ledgers write them, [+-]digits[.digits] with at most kWordDigits digits,
// are read in one pass of their own, to the same parts.
inline bool SplitDecimal(std::string_view text, DecimalParts& parts) {
  return SplitPlainDecimal(text, parts) || SplitOtherDecimal(text, parts);
}

enum class NumberStatus {
  kOk,
  kNotNumber,   // not of the form above
  kOutOfRange,  // a number beyond the range of a double, either way
};

struct ParsedNumber {
  NumberStatus status = NumberStatus::kNotNumber;
  double value = 0.0;  // the correctly rounded double of the text
  DecimalParts parts;
};

ParsedNumber ParseNumber(std::string_view text);

// 10^0 to 10^22: the powers of ten that are exactly doubles.
inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double of parts when its digits and its power of ten are both exact
// doubles: one correctly rounded multiplication or division gives the
// correctly rounded value of the text, the same double as a full reading
// (ParseNumber's). False, value untouched, for the others.
// The same for (-1 if negative) x significand x 10^power.
inline bool ExactDouble(bool negative, std::uint64_t significand, int64 power, double& value) {
  constexpr std::uint64_t kExactSignificands = std::uint64_t{1} << 53;
  constexpr auto kExactPowers = static_cast<int64>(std::size(kExactPowersOfTen));
  if (significand > kExactSignificands || power <= -kExactPowers || power >= kExactPowers) {
    return false;
  }
  const auto digits = static_cast<double>(significand);
  const double magnitude =
      power < 0 ? digits / kExactPowersOfTen[-power] : digits * kExactPowersOfTen[power];
  value = negative ? -magnitude : magnitude;
  return true;
}
inline bool ExactDouble(const DecimalParts& parts, double& value) {
  return parts.has_significand &&
         ExactDouble(parts.negative, parts.significand,
                     parts.exponent - static_cast<int64>(parts.fraction.size()), value);
}

// Splits a text as the conversion writes its amounts (an optional '-',
// digits, and "e-" with the decimals when it counts fractions of a unit:
// "5113e-2", "-0e-10", "7") and writes its plain decimal at out with the
// decimal character; out has room for kPlainConversionRoom bytes. Returns
// the end of the plain text, or nullptr (nothing written) for a text of
// another form or with more than kMaxConversionDecimals.
inline constexpr std::size_t kMaxConversionDecimals = 20;
inline constexpr std::size_t kPlainConversionRoom =
    kMaxNumberTextLength + kMaxConversionDecimals + 3;
char* WriteConversionPlain(const char* text, char* out, DecimalParts& parts, char decimal = '.');

// The same for a result of the exact engine taken as a decimal, without
// its text: what WriteConversionPlain makes of exact::OutputValueText(value).
// digits receives the value's digits, which parts then points into.
inline constexpr std::size_t kDecimalDigitsRoom = 40;
char* WriteDecimalPlain(const exact::Decimal& value, char (&digits)[kDecimalDigitsRoom], char* out,
                        DecimalParts& parts, char decimal = '.');

// The same for (-1 if negative) x units x 10^-decimals, 0 <= decimals <= 18:
// what WriteDecimalPlain writes for that decimal. out has room for
// kPlainUnitsRoom bytes, which it may write beyond the end it returns.
inline constexpr std::size_t kPlainUnitsRoom = 1 + 20 + 1 + 18 + 8;
char* WriteUnitsPlain(bool negative, std::uint64_t units, int32 decimals, char* out,
                      char decimal = '.');

// The two results of a conversion on words as WriteDecimalPlain writes
// them, the converted amount, the delimiter and the part cut off; out has
// room for kPlainWordsRoom bytes, which it may write beyond the end it
// returns.
inline constexpr std::size_t kPlainWordsRoom = 2 * kPlainUnitsRoom;
char* WriteWordsPlain(const exact::WordResult& words, char delimiter, char* out,
                      char decimal = '.');

}  // namespace batch
