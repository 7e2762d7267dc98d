// The conversion of one amount computed on exact decimal values: the
// selection rules, currency classes, result codes and output texts of the
// double path (tarvinel::ConvertAmount), with the amount and the market
// rates taken as the decimals the caller wrote, the fixed rates as the
// exact values of their texts, the euro amount between two national
// currencies rounded to three decimals, and the result to the target's
// minor unit, all halves away from zero, every quotient rounded on its
// exact remainder.
#pragma once

#include "exact/decimal.h"
#include "exact/exact_rates.h"
#include "exact/output_texts.h"
#include "rdmirva/types.h"

namespace exact {

// Converts amount from ISO_in to ISO_out (codes count by their first three
// characters) with the market rates rate1 (source) and rate2 (target) for
// currencies without a fixed rate. Writes amount_out (empty unless the
// result is 0) and round_diff ("0" unless the result is 0), at most
// tarvinel::kOutputTextSize bytes each. Returns
//   0    converted;
//   463  a market rate the selection divides by or uses (rate1 in 20, 21,
//        22; rate2 in 22) is zero;
//   464  a value leaves the exact range (magnitudes of 10^28 and more, a
//        market rate divisor of more than 64 bits, a fixed rate text
//        without an exact value) or a text does not fit;
//   462  the selection number is undefined (a guard).
// Allocates nothing; throws nothing.
// The result is rounded by `rounding` (output_texts.h); the callers decide
// which pairs a rule covers.
int16 ConvertExact(const ExactRates& rates, const char* ISO_in, const Decimal& amount,
                   const char* ISO_out, const Decimal& rate1, const Decimal& rate2,
                   char* amount_out, char* round_diff, Rounding rounding = Rounding::kHalfAway);

// The selection number of a conversion from ISO_in to ISO_out
// (tarvinel::Selection): which currencies have fixed rates on these data.
int16 SelectionOf(const ExactRates& rates, const char* ISO_in, const char* ISO_out);

// The same with the two results as decimals instead of texts (the texts
// are their OutputValueText): on 0, amount_out at the target's decimals
// and round_diff at ten; otherwise amount_out is zero and round_diff the
// zero whose text is "0".
int16 ConvertExact(const ExactRates& rates, const char* ISO_in, const Decimal& amount,
                   const char* ISO_out, const Decimal& rate1, const Decimal& rate2,
                   Decimal& amount_out, Decimal& round_diff,
                   Rounding rounding = Rounding::kHalfAway);

}  // namespace exact
