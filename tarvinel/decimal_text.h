// Decimal texts of doubles, independent of the host's locale: exact
// fixed-point formatting that rounds halves away from zero, and the
// prefix parser the conversion reads its texts back with.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The eight decimal digits of v < 10^8, leading zeros included, as the
// bytes of a word in the order they are written: each step splits every
// lane of the word in two, by a multiplication that divides all lanes at
// once (each product stays inside its lane).
inline std::uint64_t EightDigits(std::uint32_t v) {
  const std::uint64_t high = v / 10000u;
  std::uint64_t x = high | (v - high * 10000u) << 32;  // two lanes of 4 digits
  const std::uint64_t hundreds = ((x * 5243u) >> 19) & 0x0000007F0000007Fu;  // x / 100
  x = hundreds | (x - hundreds * 100u) << 16;                           // four lanes of 2 digits
  const std::uint64_t tens = ((x * 103u) >> 10) & 0x000F000F000F000Fu;  // x / 10
  x = (tens | (x - tens * 10u) << 8) + 0x3030303030303030u;             // eight digits
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}

// Writes the last `count` (1 to 8) of the eight digits at `at`, and zeros
// into the 8 - count bytes behind them.
inline void PutDigits(std::uint64_t eight, int count, char* at) {
  const int dropped = 8 * (8 - count);
  eight = std::endian::native == std::endian::little ? eight >> dropped : eight << dropped;
  std::memcpy(at, &eight, sizeof eight);
}

// The digits of v, as "%llu" prints them, written at out without a
// terminator; returns the end of the digits (at most 20 of them). Writes
// eight bytes at least (zeros behind short digits): out needs room for
// kWriteDigitsRoom bytes.
inline constexpr std::size_t kWriteDigitsRoom = 20;
inline char* WriteDigits(std::uint64_t v, char* out) {
  static constexpr std::uint64_t kPowers[] = {1u,
                                              10u,
                                              100u,
                                              1000u,
                                              10000u,
                                              100000u,
                                              1000000u,
                                              10000000u,
                                              100000000u,
                                              1000000000u,
                                              10000000000u,
                                              100000000000u,
                                              1000000000000u,
                                              10000000000000u,
                                              100000000000000u,
                                              1000000000000000u,
                                              10000000000000000u,
                                              100000000000000000u,
                                              1000000000000000000u,
                                              10000000000000000000u};
  // The count of digits from the bit length: log10(2) is about 1233/4096,
  // which errs low by at most one, corrected by one comparison.
  const std::uint64_t nonzero = v | 1u;
  const int estimate = static_cast<int>((std::bit_width(nonzero) * 1233u) >> 12);
  const int digits = estimate + (nonzero >= kPowers[estimate] ? 1 : 0);
  constexpr std::uint64_t kEight = 100000000u;
  // Blocks of eight digits, the first one cut to the digits it has; each
  // block is written behind the one before, over its zeros.
  if (v < kEight) {
    PutDigits(EightDigits(static_cast<std::uint32_t>(v)), digits, out);
  } else if (v < kEight * kEight) {
    const std::uint64_t high = v / kEight;
    PutDigits(EightDigits(static_cast<std::uint32_t>(high)), digits - 8, out);
    PutDigits(EightDigits(static_cast<std::uint32_t>(v - high * kEight)), 8, out + digits - 8);
  } else {
    const std::uint64_t top = v / (kEight * kEight);  // below 1845
    const std::uint64_t rest = v - top * (kEight * kEight);
    const std::uint64_t middle = rest / kEight;
    PutDigits(EightDigits(static_cast<std::uint32_t>(top)), digits - 16, out);
    PutDigits(EightDigits(static_cast<std::uint32_t>(middle)), 8, out + digits - 16);
    PutDigits(EightDigits(static_cast<std::uint32_t>(rest - middle * kEight)), 8, out + digits - 8);
  }
  return out + digits;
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
  return WriteDigits(static_cast<std::uint64_t>(std::fabs(integral)), out);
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
