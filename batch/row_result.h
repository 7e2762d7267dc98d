// What the conversion made of a row: the texts and code of the arithmetic
// that fills the added columns, and an audit's exact result beside them.
#pragma once

#include <cmath>
#include <cstdint>

#include "exact/decimal.h"
#include "exact/exact_conversion.h"
#include "rdmirva/types.h"
#include "tarvinel/conversion.h"
#include "tarvinel/loaded_data.h"

namespace batch {

// 2^53: from here on a double no longer holds every integer, and a result
// of the double arithmetic may have lost its last unit.
inline constexpr double kDoubleUnits = 9007199254740992.0;
inline constexpr std::uint64_t kDoubleUnitsWord = std::uint64_t{1} << 53;

// Whether an amount of the double path counts 2^53 units or more of the
// pair's source currency (its hundredths, unless it has no minor unit).
inline bool AmountBeyondDouble(double amount, const tarvinel::PairRates& pair) {
  return std::fabs(amount) * (pair.source_whole_units ? 1.0 : 100.0) >= kDoubleUnits;
}

// The results of the double path, when small, as the exact path's words.
inline exact::WordResult WordsOf(const tarvinel::ConvertedUnits& units) {
  static_assert(exact::kKeptDecimals == 10, "TARVINEL's cut-off parts count 10^-10 units");
  return exact::WordResult{units.amount_negative, units.diff_negative, units.whole_units ? 0 : 2,
                           units.amount, units.diff};
}

// The four texts are not cleared on construction, which every row would
// pay: ClearTexts empties them before a conversion that writes texts.
struct RowResult {
  std::uint64_t pair = 0;  // PairKey of the row's currencies
  int32 code = 0;
  char phase = '\0';
  bool converted = false;  // amount holds the converted amount
  bool diff = false;       // round_diff holds a text (also on a failed conversion)
  char amount[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  // The conversion used fixed rates only (no market rate), on these data.
  bool fixed_rates = false;
  const tarvinel::LoadedData* data = nullptr;
  // On the exact path alone the results stay decimals, written without a
  // text between: these, not the two texts above.
  bool as_values = false;
  exact::Decimal amount_value, round_diff_value;
  // Or, on the exact path alone, the results of word arithmetic instead.
  bool on_words = false;
  exact::WordResult words;
  // The double arithmetic converted the row with its amount or result at
  // 2^53 minor units or more: the last unit may be wrong.
  bool beyond_double = false;
  // An audit's exact result, when the row reached both conversions.
  bool compared = false;
  int32 exact_code = 0;
  bool exact_diff = false;  // exact_round_diff holds a text
  char exact_amount[tarvinel::kOutputTextSize];
  char exact_round_diff[tarvinel::kOutputTextSize];

  void ClearTexts() { amount[0] = round_diff[0] = exact_amount[0] = exact_round_diff[0] = '\0'; }
};

}  // namespace batch
