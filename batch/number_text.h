// Decimal number texts of a ledger: the amounts and rates read from CSV
// fields, and the exponent texts of the conversion turned into plain
// decimals. Nothing here depends on the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rdmirva/types.h"

namespace batch {

// The longest number text a field may hold. It keeps the exact control
// totals small: a finite non-zero double with at most this many digits
// has no digit beyond the 400th decimal.
inline constexpr std::size_t kMaxNumberTextLength = 64;

// A number text split at its parts. Its value is
// (-1 if negative) x (the digits of integer and fraction) x 10^(exponent - fraction.size()).
struct DecimalParts {
  bool negative = false;
  std::string_view integer;
  std::string_view fraction;
  int32 exponent = 0;  // saturates at +-kExponentLimit
  // The digits of integer and fraction as one number, when the splitter
  // had it at hand: set only when they are at most kWordDigits.
  bool has_significand = false;
  std::uint64_t significand = 0;
};

// The most digits whose number fits a signed 64-bit word whatever they are.
inline constexpr std::size_t kWordDigits = 18;

inline constexpr int32 kExponentLimit = 100000;

// Splits text of the form [+-]digits[.digits][(e|E)[+-]digits], with at
// least one digit before the exponent ("5.", ".5" and "1e-3" are numbers;
// "", ".", "e5", "1e", " 1", "0x1p3", "inf" are not). False when it has
// another form or is longer than kMaxNumberTextLength.
bool SplitDecimal(std::string_view text, DecimalParts& parts);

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

// Appends the plain decimal of a number text without a fraction part, as
// the conversion writes them ("5113e-2" -> "51.13", "-5e-2" -> "-0.05",
// "7" -> "7", "-8118804e-10" -> "-0.0008118804"): the same digits, the
// point placed by the exponent. The sign is kept, a negative zero's too.
void AppendPlainDecimal(std::string& out, std::string_view exponent_text);
void AppendPlainDecimal(std::string& out, const DecimalParts& parts);

// Splits a text as the conversion writes its amounts (an optional '-',
// digits, and "e-" with the decimals when it counts fractions of a unit:
// "5113e-2", "-0e-10", "7") and writes its plain decimal at out, in one pass; out has room for
// kPlainConversionRoom bytes. Returns the end of the plain text, or nullptr (nothing written) for a
// text of another form or with more than kMaxConversionDecimals.
inline constexpr std::size_t kMaxConversionDecimals = 20;
inline constexpr std::size_t kPlainConversionRoom =
    kMaxNumberTextLength + kMaxConversionDecimals + 3;
char* WriteConversionPlain(const char* text, char* out, DecimalParts& parts);

// The same written at out, which has room for PlainDecimalLength(parts)
// bytes; returns the end of the text.
char* WritePlainDecimal(char* out, const DecimalParts& parts);
std::size_t PlainDecimalLength(const DecimalParts& parts);

}  // namespace batch
