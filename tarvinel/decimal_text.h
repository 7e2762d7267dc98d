// Decimal texts of doubles, independent of the host's locale: exact
// fixed-point formatting that rounds halves away from zero, and the
// prefix parser the conversion reads its texts back with.
#pragma once

#include <cstddef>

namespace tarvinel {

// Rounds x to an integer, halves away from zero, judged on the exact value
// of x; the same value as formatting with "%.0f" under that rule and reading
// the text back.
double RoundToInteger(double x);

// Rounds x to three decimals, halves away from zero, judged on the exact
// value of x, and returns the double nearest that decimal: what formatting
// with "%.3f" under that rule and a correctly rounded read-back give.
// The sign of a result of zero is the sign of x, as the text "-0.000" reads.
double RoundToThousandths(double x);

inline constexpr int kMaxDecimals = 17;

// Writes the fixed-point text of finite x, 0 <= decimals <= kMaxDecimals, with `decimals` places,
// rounded halves away from zero on the exact value, and a terminator. Returns the text's length, or
// -1 (writing nothing) when it would not fit `capacity` bytes with its terminator.
int FormatFixed(double x, int decimals, char* out, std::size_t capacity);

// Writes the text of a finite integer-valued double, as "%.0f" prints it
// ("-0" for negative zero). Same contract as FormatFixed.
int FormatInteger(double integral, char* out, std::size_t capacity);

// Reads the longest prefix of [first, last) that forms a decimal number:
// C-locale white space, an optional sign, digits with an optional decimal
// point and exponent. No number gives 0. Out-of-range values give an
// infinity (overflow) or zero (underflow) with the text's sign.
double ParseDecimalPrefix(const char* first, const char* last);

}  // namespace tarvinel
