// Exact decimal values and their texts: the amounts and market rates a
// caller writes, and the rate texts of the steering data.
#pragma once

#include <string>
#include <string_view>

#include "exact/wide_integer.h"
#include "rdmirva/types.h"
#include "text/number_scan.h"

namespace exact {

// (-1 if negative) x coefficient x 10^-scale. A zero keeps its sign, as a
// signed zero of the double path does, so that "-0.001" still prints "-0".
struct Decimal {
  bool negative = false;
  uint128 coefficient = 0;
  int32 scale = 0;  // decimal places, >= 0

  bool IsZero() const { return coefficient == 0; }
};

// The digits of a value are counted from its first non-zero integer digit
// down to its last non-zero decimal: "123.450" has five, "0.05" two, "1e6"
// seven, "0.000" none. These limits keep every step of a conversion inside
// 128-bit integers (products and scaled numerators inside 256 bits).
inline constexpr int kMaxAmountDigits = 28;
inline constexpr int kMaxRateDigits = 19;
// A rate's coefficient must fit 64 bits: the divisor of a quotient is one.
static_assert(kMaxRateDigits <= kMaxPow10Of64);
// The smallest amount divided by the smallest rate, scaled to the units the
// conversion keeps (10^-10), still leaves a divisor of at most 38 digits.
static_assert(kMaxAmountDigits <= kMaxPow10Of128);

enum class ParseStatus {
  kOk,
  kNotNumber,      // not of the form [+-]digits[.digits][(e|E)[+-]digits]
  kTooManyDigits,  // more digits than the limit passed
};

// Reads the whole of text as a decimal of the form above, with at least one
// digit before the exponent ("5.", ".5" and "1e-3" are numbers; "", ".",
// "1e", " 1", "inf" are not), and at most max_digits digits
// (max_digits <= kMaxPow10Of128). out is written only on kOk.
ParseStatus ParseDecimal(std::string_view text, int max_digits, Decimal& out);

// The same for a text already scanned in the plain form (text::ScanNumber
// with the default form), from its parts.
ParseStatus DecimalOf(const text::NumberParts& parts, int max_digits, Decimal& out);

// Reads the longest prefix of [first, last) that forms a decimal number,
// after C-locale white space, as the double path reads its rate texts; a
// text without such a prefix reads as zero. kTooManyDigits as above.
ParseStatus ParseDecimalPrefix(const char* first, const char* last, int max_digits, Decimal& out);

// The message for a refused text: what it was, what is allowed. kind names
// it ("amount", "market rate"); max_digits is the limit it was read with.
std::string ParseMessage(ParseStatus status, std::string_view kind, std::string_view text,
                         int max_digits);

// The plain decimal text of a value ("-0.05", "1.95583", "-0"), for
// messages and tests.
std::string ToString(const Decimal& value);

}  // namespace exact
