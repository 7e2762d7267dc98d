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

// Rounds x to three decimals, halves away from zero, judged on the exact
// value of x, and returns the double nearest that decimal: what formatting
// with "%.3f" under that rule and a correctly rounded read-back give.
// The sign of a result of zero is the sign of x, as the text "-0.000" reads.
inline double RoundToThousandths(double x) {
  constexpr double kScale = 1000.0;
  const double p = x * kScale;
  if (!(std::fabs(p) < kExactScaledLimit)) return RoundToThousandthsByText(x);
  // x * 1000 is exactly p + e; round(p) decides unless p is a tie, where
  // the sign of e says on which side of the half the exact value lies.
  // Only a tie needs e, so the fused multiply-add (a library call on most
  // targets) is spared otherwise.
  double k = RoundToInteger(p);
  const double diff = p - k;
  if (diff == -0.5 || diff == 0.5) [[unlikely]] {
    const double e = std::fma(x, kScale, -p);
    if (diff == -0.5 && e < 0.0) k -= 1.0;
    if (diff == 0.5 && e > 0.0) k += 1.0;
  }
  return std::copysign(k / kScale, x);
}

// The digits of v, as "%llu" prints them, written at out without a
// terminator; returns the end of the digits (at most 20 of them).
inline char* WriteDigits(std::uint64_t v, char* out) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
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
  char* const end = out + digits;
  char* p = end;
  auto pair = [](std::uint32_t two, char* at) { std::memcpy(at, kPairs + 2 * two, 2); };
  // Eight digits at a time in 32-bit arithmetic, their two halves apart.
  while (v >= 100000000u) {
    const auto low = static_cast<std::uint32_t>(v % 100000000u);
    v /= 100000000u;
    const std::uint32_t high_half = low / 10000u;
    const std::uint32_t low_half = low % 10000u;
    p -= 8;
    pair(high_half / 100u, p);
    pair(high_half % 100u, p + 2);
    pair(low_half / 100u, p + 4);
    pair(low_half % 100u, p + 6);
  }
  // Below 10^8: four digits, then two, then the last one or two.
  auto rest = static_cast<std::uint32_t>(v);
  if (rest >= 10000u) {
    const std::uint32_t low_half = rest % 10000u;
    rest /= 10000u;
    p -= 4;
    pair(low_half / 100u, p);
    pair(low_half % 100u, p + 2);
  }
  if (rest >= 100u) {
    p -= 2;
    pair(rest % 100u, p);
    rest /= 100u;
  }
  if (rest >= 10u) {
    pair(rest, p - 2);
  } else {
    p[-1] = static_cast<char>('0' + rest);
  }
  return end;
}

// Below this magnitude an integer-valued double has at most 16 digits.
inline constexpr double kSmallInteger = 0x1p53;
// Its text with a sign and a terminator.
inline constexpr std::size_t kSmallIntegerText = 18;

// The text of an integer-valued double of magnitude below kSmallInteger, as
// "%.0f" prints it ("-0" for negative zero), written at out with room for
// kSmallIntegerText bytes, without a terminator; returns its end.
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
