// Decimal texts of doubles, independent of the host's locale: exact
// fixed-point formatting that rounds halves away from zero, and the
// prefix parser the conversion reads its texts back with.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/digit_writer.h"

namespace tarvinel {

// Below this magnitude a double's truncation fits a 64-bit integer and its
// fraction is exact; beyond it a double has no fraction bits below one half.
inline constexpr double kExactScaledLimit = 0x1p52;

// Rounds x to an integer, halves away from zero, judged on the exact value
// of x; the same value as formatting with "%.0f" under that rule and reading
// the text back. Inline: the conversion rounds two or three times a call.
inline double RoundToInteger(double x) {
  // Below 2^52 the truncation fits an integer and x minus it is exact, so
  // the half test is exact; this spares the library call of std::round.
  if (std::fabs(x) < kExactScaledLimit) {
    const auto whole = static_cast<long long>(x);
    const double fraction = x - static_cast<double>(whole);
    // Without branches: whether an amount's fraction reaches one half is
    // as good as random from call to call.
    const long long rounded =
        whole + static_cast<long long>(fraction >= 0.5) - static_cast<long long>(fraction <= -0.5);
    // A nonzero result has the sign of x already; a zero takes it from x.
    return rounded != 0 ? static_cast<double>(rounded) : x * 0.0;
  }
  return std::round(x);
}

// The rounding to three decimals through a decimal text, for values whose
// scaled magnitude reaches kExactScaledLimit, and non-finite ones.
double RoundToThousandthsByText(double x);

// Below this magnitude adding kRoundingShift rounds a double to an integer
// (ties to even) exactly: the sum lies in [2^52, 2^53), where the doubles
// are the integers, and its low bits are the integer's.
inline constexpr double kShiftedLimit = 0x1p51;
inline constexpr double kRoundingShift = 0x1.8p52;

// RoundToThousandths where the scaled value is a tie or beyond
// kShiftedLimit, or x is not finite.
double RoundToThousandthsSlowly(double x);

// Rounds x to three decimals, halves away from zero, judged on the exact
// value of x, and returns the double nearest that decimal: what formatting
// with "%.3f" under that rule and a correctly rounded read-back give.
// The sign of a result of zero is the sign of x, as the text "-0.000" reads.
inline double RoundToThousandths(double x) {
  constexpr double kScale = 1000.0;
  const double p = x * kScale;
  if (std::fabs(p) < kShiftedLimit) [[likely]] {
    // Two additions instead of conversions to and from an integer: this
    // lies on the path from the amount to its result. Off a tie the
    // nearest integer is the one either rule gives.
    const double nearest = (p + kRoundingShift) - kRoundingShift;
    const double diff = p - nearest;
    if (std::fabs(diff) != 0.5) [[likely]]
      return std::copysign(nearest / kScale, x);
  }
  return RoundToThousandthsSlowly(x);
}

// Below this magnitude an integer-valued double has at most 16 digits.
inline constexpr double kSmallInteger = 0x1p53;
// Its text with a sign and a terminator.
inline constexpr std::size_t kSmallIntegerText = 18;
// WriteSmallInteger writes a sign and at most 16 digits, at least 8 bytes.
static_assert(1 + 16 <= kSmallIntegerText);

// The text of an integer-valued double of magnitude below kSmallInteger, as
// "%.0f" prints it ("-0" for negative zero), written at out with room for
// kSmallIntegerText bytes, without a terminator; returns its end. Bytes
// behind the end, within that room, may be overwritten.
inline char* WriteSmallInteger(double integral, char* out) {
  // The sign without a branch: amounts and their cut-off parts change sign
  // from call to call.
  *out = '-';
  out += std::signbit(integral) ? 1 : 0;
  return text::WriteDigits(static_cast<std::uint64_t>(std::fabs(integral)), out);
}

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
