// The conversion of one amount computed on exact decimal values: the
// selection rules, currency classes, result codes and output texts of the
// double path (tarvinel::ConvertAmount), with the amount and the market
// rates taken as the decimals the caller wrote, the fixed rates as the
// exact values of their texts, the euro amount between two national
// currencies rounded to three decimals, and the result to the target's
// minor unit, all halves away from zero, every quotient rounded on its
// exact remainder.
#pragma once

#include <cassert>
#include <cstdint>
#include <limits>

#include "exact/decimal.h"
#include "exact/exact_rates.h"
#include "exact/output_texts.h"
#include "exact/scaled.h"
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

// The conversion of one pair on one rate table, prepared once for the many
// amounts that share it: the selection, the target's decimals and, for a
// conversion at fixed rates alone, the rates as integers, so that an amount
// of a machine word converts on word arithmetic (ConvertOnWords) to the
// results ConvertExact gives.

// One step of the word arithmetic: an amount c x 10^-s becomes
// c x multiplier x 10^(exponent - s) / divisor, in units of its result.
struct WordStep {
  std::uint64_t multiplier = 1;
  std::uint64_t divisor = 1;
  int32 exponent = 0;

  bool operator==(const WordStep&) const = default;
};

struct ConversionPlan {
  int16 selection = 0;       // SelectionOf
  int32 decimals = 2;        // of the converted amount: 0 for a currency without minor unit
  bool fixed_rates = false;  // the selection uses no market rate
  // Steps of the word arithmetic, none where the conversion is not for
  // words (a market rate, a fixed rate without exact value, a negative one
  // or one beyond a word); with two, the first gives the euro amount at
  // three decimals.
  int32 steps = 0;
  WordStep step[2];

  bool operator==(const ConversionPlan&) const = default;
};

// The plan of a conversion from ISO_in to ISO_out on these rates.
ConversionPlan PlanConversion(const ExactRates& rates, const char* ISO_in, const char* ISO_out);

// The two results of a conversion on words, as ConvertExact's decimals:
// amount = (-1 if negative) x rounded x 10^-decimals, round_diff =
// (-1 if diff_negative) x diff x 10^-10.
struct WordResult {
  bool negative = false;
  bool diff_negative = false;
  int32 decimals = 2;
  std::uint64_t rounded = 0;
  std::uint64_t diff = 0;
};

// The euro amount between two national currencies keeps three decimals.
inline constexpr int kEuroAmountDecimals = 3;

// The rounded amounts of words stay below this: at most 18 digits.
inline constexpr std::uint64_t kMaxWordResult = 1000000000000000000u;

namespace word_detail {

// The amount c x 10^-scale through one step as a ratio num / den of words.
inline bool Ratio(const WordStep& step, std::uint64_t c, int32 scale, std::uint64_t& num,
                  std::uint64_t& den) {
  if (__builtin_mul_overflow(c, step.multiplier, &num)) return false;
  const int64 shift = int64{step.exponent} - scale;
  den = step.divisor;
  if (shift >= 0) {
    return shift <= kMaxPow10Of64 &&
           !__builtin_mul_overflow(num, static_cast<std::uint64_t>(Pow10(static_cast<int>(shift))),
                                   &num);
  }
  return -shift <= kMaxPow10Of64 &&
         !__builtin_mul_overflow(den, static_cast<std::uint64_t>(Pow10(static_cast<int>(-shift))),
                                 &den);
}

// The class of remainder / divisor, 0 <= remainder < divisor (as Scaled's).
inline Rest RestOf(std::uint64_t remainder, std::uint64_t divisor) {
  if (remainder == 0) return Rest::kNone;
  const std::uint64_t complement = divisor - remainder;
  if (remainder < complement) return Rest::kBelowHalf;
  return remainder == complement ? Rest::kHalf : Rest::kAboveHalf;
}

}  // namespace word_detail

// Converts (-1 if negative) x coefficient x 10^-scale (scale >= 0) by the
// plan. False, out unspecified, when the plan has no steps or a value
// leaves 64 bits or the result reaches kMaxWordResult; otherwise out holds
// what ConvertExact gives (code 0) for the same amount, rounded by
// `rounding`. Inline: a batch row takes it.
inline bool ConvertOnWords(const ConversionPlan& plan, bool negative, std::uint64_t coefficient,
                           int32 scale, WordResult& out, Rounding rounding = Rounding::kHalfAway) {
  using word_detail::Ratio;
  assert(scale >= 0);
  assert(plan.decimals == 0 || plan.decimals == 2);
  if (plan.steps == 0) return false;
  std::uint64_t num;
  std::uint64_t den;
  if (!Ratio(plan.step[0], coefficient, scale, num, den)) return false;
  if (plan.steps == 2) {
    // The euro amount at three decimals, halves away from zero.
    const std::uint64_t remainder = num % den;
    const std::uint64_t euro = num / den + (remainder >= den - remainder ? 1 : 0);
    if (!Ratio(plan.step[1], euro, kEuroAmountDecimals, num, den)) return false;
  }
  // The result in units of its last decimal: whole and remainder / den.
  const std::uint64_t whole = num / den;
  const std::uint64_t remainder = num % den;
  const bool up = rounding == Rounding::kBgPayments
                      // The third decimal decides: up unless 10 x remainder < den.
                      ? remainder != 0 && remainder >= den / 10 + (den % 10 != 0 ? 1 : 0)
                      : remainder >= den - remainder;
  const std::uint64_t rounded = whole + (up ? 1 : 0);
  if (rounded >= kMaxWordResult) return false;
  // The units of 10^-10 below the rounded place and the class of the rest
  // below them, as OutputValues cuts a Scaled.
  const std::uint64_t step = plan.decimals == 0 ? 10000000000u : 100000000u;
  std::uint64_t low;
  Rest rest;
  if (den <= std::numeric_limits<std::uint64_t>::max() / step) {
    const std::uint64_t scaled = remainder * step;
    low = scaled / den;
    rest = word_detail::RestOf(scaled - low * den, den);
  } else {
    const uint128 scaled = uint128{remainder} * step;
    low = static_cast<std::uint64_t>(scaled / den);
    rest = word_detail::RestOf(static_cast<std::uint64_t>(scaled - uint128{low} * den), den);
  }
  out.negative = negative;
  out.decimals = plan.decimals;
  out.rounded = rounded;
  if (!up) {
    out.diff = low + (rest == Rest::kHalf || rest == Rest::kAboveHalf ? 1 : 0);
    out.diff_negative = negative && !(low == 0 && rest == Rest::kNone);
  } else {
    out.diff = step - low - (rest == Rest::kAboveHalf ? 1 : 0);
    out.diff_negative = !negative;
  }
  return true;
}

}  // namespace exact
