// The conversion of one amount on the rate table of a result block: the
// currency classes, the nine selection rules, the rounding to the target's
// minor unit and the two output texts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rdmirva/records.h"
#include "rdmirva/types.h"
#include "tarvinel/rate_view.h"

namespace tarvinel {

// Size of the caller's amount_out and round_diff buffers, terminator included.
inline constexpr std::size_t kOutputTextSize = 32;

// What a conversion takes from the table for one pair of codes: the
// selection number (10 x the source's class + the target's) and the fixed
// rates the paths of that selection use. Depends on the table and the
// codes only, so a caller that converts many amounts of one pair may
// classify it once.
struct PairRates {
  int16 selection = 0;
  bool whole_units = false;  // the target has no minor unit
  // The source has none: its amounts count whole units (the table's
  // entry of the code, the euro's too should the table list it).
  bool source_whole_units = false;
  double source_rate = 0.0;  // units per euro, when the source has a fixed rate
  double target_rate = 0.0;  // the same for the target

  bool operator==(const PairRates&) const = default;
};

// The pair of ISO_in and ISO_out on the table; the codes count by their
// first three characters.
PairRates ClassifyPair(const RateView& rates, const char* ISO_in, const char* ISO_out);

// A converted amount as numbers, before any text: the amount rounded to the
// target's unit (whole units, or hundredths) and the cut-off part in 10^-10
// units. When small (both magnitudes below 2^53, as every amount of a
// ledger), as sign and magnitude; else as the integer-valued doubles.
struct ConvertedUnits {
  bool whole_units = false;
  bool small = false;
  bool amount_negative = false;  // the text's '-', a negative zero's too
  bool diff_negative = false;
  std::uint64_t amount = 0;
  std::uint64_t diff = 0;
  double rounded = 0.0;  // when not small
  double cut = 0.0;
};

// Converts dAmount on a classified pair, with the market rates drate1
// (source) and drate2 (target) for currencies without a fixed rate.
// Returns 0, 463 or 464; out is set only for 0. Allocates nothing.
int16 ConvertUnits(const PairRates& pair, double dAmount, double drate1, double drate2,
                   ConvertedUnits& out);

// The two output texts of a converted amount: the amount ("5113e-2" for
// hundredths, "7" for whole units) and the cut-off part ("-81e-10"), each
// at most kOutputTextSize bytes with its terminator. False, and nothing
// written, when a text would not fit.
bool WriteOutputTexts(const ConvertedUnits& units, char* amount_out, char* round_diff);

// Converts on a classified pair and writes the texts: amount_out (empty
// unless the result is 0) and round_diff ("0" unless the result is 0).
int16 ConvertPair(const PairRates& pair, double dAmount, double drate1, double drate2,
                  char* amount_out, char* round_diff);

// Converts dAmount from ISO_in to ISO_out on the prepared rate table, with the
// market rates drate1 (source) and drate2 (target) for currencies without a
// fixed rate. The codes count by their first three characters.
// Writes amount_out (empty unless the result is 0) and round_diff ("0"
// unless the result is 0), each at most kOutputTextSize bytes. Returns 0,
// 462, 463 or 464. Reads the table only; allocates nothing; throws nothing.
int16 ConvertAmount(const RateView& rates, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff);

// The same on a result block, prepared for this one call.
int16 ConvertAmount(const tMVEB& eb, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff);

}  // namespace tarvinel
