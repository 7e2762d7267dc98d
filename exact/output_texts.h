// The two results of a conversion from an exact value: the amount rounded
// to the target's unit and the part the rounding cut off, as decimals and
// as the texts the double path writes.
#pragma once

#include <cstddef>
#include <string_view>

#include "exact/decimal.h"
#include "exact/scaled.h"

namespace exact {

// The two results of v rounded to `decimals` places (0 or 2), halves away
// from zero: amount, at `decimals` places, and round_diff, the part the
// rounding cut off, at ten (units of 10^-10). A negative value keeps its
// sign when it rounds to zero; the cut-off part is negative when the
// rounding raised the value, and zero when nothing was cut off. Sets
// nothing and returns false when a text of them (OutputValueText) would
// not fit `capacity` bytes with its terminator.
// The rule that rounds a result to its minor unit.
enum class Rounding {
  kHalfAway,    // halves away from zero: the general rule of the changeover
  kBgPayments,  // Bulgaria's rule for payments converted from BGN to EUR: cut to
                // three decimals; a third decimal other than 0 raises the amount
                // to the next cent away from zero, else the cut to two stands
};

// The pair the payments rule covers.
inline constexpr char kPaymentsFrom[] = "BGN";
inline constexpr char kPaymentsTo[] = "EUR";

// Whether a rule covers a conversion of the pair from, to (upper case):
// half-away every pair, bg-payments BGN to EUR only.
constexpr bool RuleCovers(Rounding rounding, std::string_view from, std::string_view to) {
  return rounding == Rounding::kHalfAway || (from == kPaymentsFrom && to == kPaymentsTo);
}

bool OutputValues(const Scaled& v, int decimals, Decimal& amount, Decimal& round_diff,
                  std::size_t capacity, Rounding rounding = Rounding::kHalfAway);

// The text of an output value, in the forms the double path writes:
// "[-]digits", and "e-" with the decimals when it has any ("5113e-2",
// "-0e-2", "7", "25e-10"). Returns its length, without a terminator;
// kOutputValueRoom bytes hold any value.
inline constexpr std::size_t kOutputValueRoom = 48;
std::size_t OutputValueText(const Decimal& value, char* out);

// The decimal digits of x, without leading zeros ("0" for 0); out has room
// for 39. Returns the end of the digits.
char* WriteDigits(uint128 x, char* out);

}  // namespace exact
