#include "exact/scaled.h"

#include <cassert>
#include <cstdint>
#include <limits>

namespace exact {
namespace {

// The class of remainder / divisor, 0 <= remainder < divisor.
Rest Classify(uint128 remainder, uint128 divisor) {
  if (remainder == 0) return Rest::kNone;
  const uint128 complement = divisor - remainder;
  if (remainder < complement) return Rest::kBelowHalf;
  return remainder == complement ? Rest::kHalf : Rest::kAboveHalf;
}

// A rest refined by a non-zero part below it: just above where it stood.
Rest WithLowerPart(Rest rest, bool lower_nonzero) {
  if (!lower_nonzero) return rest;
  if (rest == Rest::kNone) return Rest::kBelowHalf;
  if (rest == Rest::kHalf) return Rest::kAboveHalf;
  return rest;
}

// Divides x by 10^n in place and returns the class of what was cut off.
Rest DividePow10(Uint256& x, int64 n) {
  Rest rest = Rest::kNone;
  while (n > 0) {
    if (x.IsZero()) return WithLowerPart(Rest::kNone, rest != Rest::kNone);
    const int step = n < kMaxPow10Of64 ? static_cast<int>(n) : kMaxPow10Of64;
    const auto divisor = static_cast<std::uint64_t>(Pow10(step));
    // Each remainder lies above the ones before it.
    const std::uint64_t remainder = DivideSmall(x, divisor);
    rest = WithLowerPart(Classify(remainder, divisor), rest != Rest::kNone);
    n -= step;
  }
  return rest;
}

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();

bool InRange(const Uint256& units) {
  return units.FitsUint128() && units.Low128() < Pow10(kMaxUnitsDigits);
}

}  // namespace

bool Product(const Decimal& x, const Decimal& y, Scaled& out) {
  assert(x.scale >= 0 && y.scale >= 0);
  const int64 scale = int64{x.scale} + y.scale;
  if (x.coefficient <= kMax64 && y.coefficient <= kMax64 &&
      scale <= kKeptDecimals + kMaxPow10Of64) {
    // Coefficients of 64 bits, as most are: the product fits 128 bits and
    // one power of ten of 64 bits scales it, the same result as below.
    const uint128 product = x.coefficient * y.coefficient;
    const bool negative = x.negative != y.negative;
    if (scale <= kKeptDecimals) {
      const int up = kKeptDecimals - static_cast<int>(scale);
      // product x 10^up is in range exactly when product is below 10^(limit - up).
      if (product >= Pow10(kMaxUnitsDigits - up)) return false;
      out = Scaled{negative, product * Pow10(up), Rest::kNone};
      return true;
    }
    const auto divisor = static_cast<std::uint64_t>(Pow10(static_cast<int>(scale) - kKeptDecimals));
    const uint128 units = product / divisor;
    if (units >= Pow10(kMaxUnitsDigits)) return false;
    out = Scaled{negative, units, Classify(product - units * divisor, divisor)};
    return true;
  }
  Uint256 units = Multiply(x.coefficient, y.coefficient);
  Rest rest = Rest::kNone;
  if (scale <= kKeptDecimals) {
    if (!MultiplyPow10(units, static_cast<int>(kKeptDecimals - scale))) return false;
  } else {
    rest = DividePow10(units, scale - kKeptDecimals);
  }
  if (!InRange(units)) return false;
  out = Scaled{x.negative != y.negative, units.Low128(), rest};
  return true;
}

bool Quotient(const Decimal& x, const Decimal& y, Scaled& out) {
  assert(x.scale >= 0 && y.scale >= 0);
  assert(y.coefficient != 0 && y.coefficient <= std::numeric_limits<std::uint64_t>::max());
  const auto divisor = static_cast<std::uint64_t>(y.coefficient);
  // units = floor(x.coefficient x 10^shift / y.coefficient).
  const int64 shift = int64{kKeptDecimals} + y.scale - x.scale;
  const bool negative = x.negative != y.negative;

  if (shift >= 0 && shift <= kMaxPow10Of64 && x.coefficient <= kMax64) {
    // The usual case: the scaled numerator fits 128 bits, one division.
    const uint128 numerator = x.coefficient * Pow10(static_cast<int>(shift));
    const uint128 units = numerator / divisor;
    if (units >= Pow10(kMaxUnitsDigits)) return false;
    out = Scaled{negative, units, Classify(numerator - units * divisor, divisor)};
    return true;
  }
  if (shift >= 0) {
    Uint256 units = Uint256::From(x.coefficient);
    // A numerator beyond 256 bits over a 64-bit divisor is out of range too.
    if (shift > std::numeric_limits<int>::max() || !MultiplyPow10(units, static_cast<int>(shift)))
      return false;
    const std::uint64_t remainder = DivideSmall(units, divisor);
    if (!InRange(units)) return false;
    out = Scaled{negative, units.Low128(), Classify(remainder, divisor)};
    return true;
  }

  // The amount has more decimals than the units kept: the power of ten
  // moves to the divisor.
  Uint256 wide_divisor = Uint256::From(divisor);
  const bool divisor_fits_256 = -shift <= std::numeric_limits<int>::max() &&
                                MultiplyPow10(wide_divisor, static_cast<int>(-shift));
  if (divisor_fits_256 && wide_divisor.FitsUint128()) {
    const uint128 d = wide_divisor.Low128();
    out = Scaled{negative, x.coefficient / d, Classify(x.coefficient % d, d)};
    return true;
  }
  // A divisor beyond 128 bits exceeds every numerator: no whole unit, and
  // the rest compares twice the numerator (129 bits at most) with it.
  Rest rest = Rest::kNone;
  if (x.coefficient != 0) {
    Uint256 doubled = Uint256::From(x.coefficient);
    MultiplySmall(doubled, 2);
    const int order = divisor_fits_256 ? Compare(doubled, wide_divisor) : -1;
    rest = order < 0 ? Rest::kBelowHalf : order == 0 ? Rest::kHalf : Rest::kAboveHalf;
  }
  out = Scaled{negative, 0, rest};
  return true;
}

uint128 RoundedUnits(const Scaled& v, int decimals) {
  assert(decimals >= 0 && decimals <= kKeptDecimals);
  if (decimals == kKeptDecimals) {
    return v.units + (v.rest == Rest::kHalf || v.rest == Rest::kAboveHalf ? 1 : 0);
  }
  // The rest is below one unit of 10^-10 and the half an integer number of
  // them, so the cut digits alone decide: from the half on, round up.
  const auto divisor = static_cast<std::uint64_t>(Pow10(kKeptDecimals - decimals));
  if (v.units <= std::numeric_limits<std::uint64_t>::max()) {
    // 64-bit arithmetic where it suffices: no library call.
    const auto units = static_cast<std::uint64_t>(v.units);
    return units / divisor + (units % divisor >= divisor / 2 ? 1 : 0);
  }
  // One 128-bit division; the remainder from it by a product.
  const uint128 kept = v.units / divisor;
  const uint128 cut = v.units - kept * divisor;
  return kept + (cut >= divisor / 2 ? 1 : 0);
}

Decimal Round(const Scaled& v, int decimals) {
  return Decimal{v.negative, RoundedUnits(v, decimals), decimals};
}

}  // namespace exact
