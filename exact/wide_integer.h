// Unsigned integers wider than the machine's: 128 bits from the compiler,
// and 256 bits as four limbs for the products and the scaled numerators of
// the exact arithmetic, which never need more.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace exact {

__extension__ typedef unsigned __int128 uint128;

// The largest power of ten that fits 64 bits, and 128 bits.
inline constexpr int kMaxPow10Of64 = 19;
inline constexpr int kMaxPow10Of128 = 38;

// 10^0 to 10^38.
inline constexpr auto kPowersOfTen = [] {
  std::array<uint128, kMaxPow10Of128 + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// 10^n, 0 <= n <= kMaxPow10Of128. Inline: every exact step takes a few.
inline uint128 Pow10(int n) {
  assert(n >= 0 && n <= kMaxPow10Of128);
  return kPowersOfTen[static_cast<std::size_t>(n)];
}

// Number of decimal digits of x (0 for 0).
int DecimalDigits(uint128 x);

// Four 64-bit limbs, least significant first.
struct Uint256 {
  std::uint64_t limb[4] = {};

  static Uint256 From(uint128 x);
  bool FitsUint128() const { return limb[2] == 0 && limb[3] == 0; }
  uint128 Low128() const;
  bool IsZero() const;
};

Uint256 Multiply(uint128 a, uint128 b);

// x *= factor; false, leaving x unspecified, when the product needs more
// than 256 bits.
bool MultiplySmall(Uint256& x, std::uint64_t factor);

// x *= 10^n, n >= 0; false on overflow as above.
bool MultiplyPow10(Uint256& x, int n);

// x /= divisor (not zero); returns the remainder.
std::uint64_t DivideSmall(Uint256& x, std::uint64_t divisor);

// -1, 0 or +1 as a is below, equal to or above b.
int Compare(const Uint256& a, const Uint256& b);

}  // namespace exact
