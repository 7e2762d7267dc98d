/*
 * Carries 128-bit coefficients through products and scalings that need up to 256 bits. A value is
 * four 64-bit limbs, least significant first. Scaling and division change it in place, and Low128
 * drops the upper half, so the range has to be checked before reading it.
 */
#include "exact/wide_integer.h"

#include <array>
#include <cassert>
#include <cstddef>

namespace exact {
namespace {

constexpr int kLimbBits = 64;
constexpr int kLimbs = 4;

}  // namespace

// Counts the powers of ten not above x, so 0 has no digits; the bound ends the count at 39, enough
// for any 128-bit value.
int DecimalDigits(uint128 x) {
  int digits = 0;
  while (digits <= kMaxPow10Of128 && x >= kPowersOfTen[static_cast<std::size_t>(digits)]) ++digits;
  return digits;
}

Uint256 Uint256::From(uint128 x) {
  Uint256 result;
  result.limb[0] = static_cast<std::uint64_t>(x);
  result.limb[1] = static_cast<std::uint64_t>(x >> kLimbBits);
  return result;
}

uint128 Uint256::Low128() const { return (uint128{limb[1]} << kLimbBits) | limb[0]; }

bool Uint256::IsZero() const { return (limb[0] | limb[1] | limb[2] | limb[3]) == 0; }

Uint256 Multiply(uint128 a, uint128 b) {
  const std::uint64_t x[2] = {static_cast<std::uint64_t>(a),
                              static_cast<std::uint64_t>(a >> kLimbBits)};
  const std::uint64_t y[2] = {static_cast<std::uint64_t>(b),
                              static_cast<std::uint64_t>(b >> kLimbBits)};
  Uint256 result;
  for (int i = 0; i < 2; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < 2; ++j) {
      // A 64 x 64 product plus two 64-bit terms never exceeds 128 bits.
      const uint128 t = uint128{x[i]} * y[j] + result.limb[i + j] + carry;
      result.limb[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> kLimbBits);
    }
    // No earlier row has written this limb, so the carry is stored rather than added.
    result.limb[i + 2] = carry;
  }
  return result;
}

bool MultiplySmall(Uint256& x, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::uint64_t& limb : x.limb) {
    const uint128 t = uint128{limb} * factor + carry;
    limb = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> kLimbBits);
  }
  // A carry out of the top limb means overflow; x then holds only the low 256 bits.
  return carry == 0;
}

bool MultiplyPow10(Uint256& x, int n) {
  assert(n >= 0);
  if (x.IsZero()) return true;
  while (n > 0) {
    const int step = n < kMaxPow10Of64 ? n : kMaxPow10Of64;
    // On failure x is left partly scaled, so the caller must discard it.
    if (!MultiplySmall(x, static_cast<std::uint64_t>(Pow10(step)))) return false;
    n -= step;
  }
  return true;
}

std::uint64_t DivideSmall(Uint256& x, std::uint64_t divisor) {
  assert(divisor != 0);
  std::uint64_t remainder = 0;
  // Long division from the top limb, each remainder becoming the upper half of the next numerator.
  for (int i = kLimbs - 1; i >= 0; --i) {
    if (remainder == 0) {
      // Nothing carried down: a 64-bit division, no library call.
      remainder = x.limb[i] % divisor;
      x.limb[i] /= divisor;
      continue;
    }
    // remainder < divisor, so the quotient digit fits one limb.
    const uint128 t = (uint128{remainder} << kLimbBits) | x.limb[i];
    const uint128 q = t / divisor;
    x.limb[i] = static_cast<std::uint64_t>(q);
    remainder = static_cast<std::uint64_t>(t - q * divisor);
  }
  return remainder;
}

int Compare(const Uint256& a, const Uint256& b) {
  for (int i = kLimbs - 1; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace exact
