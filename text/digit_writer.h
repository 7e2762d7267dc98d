// Decimal digits of unsigned integers written a word at a time: the one
// digit writer of the house, for texts written on every call or row.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace text {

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

// Writes the eight digits of v < 10^8 at out, leading zeros included.
inline void WriteEightDigits(std::uint32_t v, char* out) { PutDigits(EightDigits(v), 8, out); }

}  // namespace text
