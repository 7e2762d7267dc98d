// Exact products and quotients of decimals, held to ten decimals with the
// class of what lies below: enough to round them correctly to any coarser
// place and to state the part cut off in units of 10^-10, as the
// conversion's round_diff text does.
#pragma once

#include "exact/decimal.h"
#include "exact/wide_integer.h"
#include "rdmirva/types.h"

namespace exact {

inline constexpr int kKeptDecimals = 10;

// What the truncation to whole units cut off, as a share of one unit.
enum class Rest : uint8 {
  kNone,
  kBelowHalf,
  kHalf,
  kAboveHalf,
};

// A value v: sign, units = floor(|v| x 10^kKeptDecimals), and the class of
// the rest |v| x 10^kKeptDecimals - units.
struct Scaled {
  bool negative = false;
  uint128 units = 0;
  Rest rest = Rest::kNone;
};

// Magnitudes of 10^28 and more (10^38 units) are out of range, so that
// rounding up and the differences of rounding never leave 128 bits.
inline constexpr int kMaxUnitsDigits = kMaxPow10Of128;

// out = x * y exactly. False when the product is out of range.
bool Product(const Decimal& x, const Decimal& y, Scaled& out);

// out = x / y, y not zero and its coefficient below 2^64. False when the
// quotient is out of range.
bool Quotient(const Decimal& x, const Decimal& y, Scaled& out);

// |v| rounded to `decimals` places (0 <= decimals <= kKeptDecimals), halves
// away from zero, in units of 10^-decimals.
uint128 RoundedUnits(const Scaled& v, int decimals);

// v rounded as above, with its sign.
Decimal Round(const Scaled& v, int decimals);

}  // namespace exact
