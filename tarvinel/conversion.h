// The conversion of one amount on the rate table of a result block: the
// currency classes, the nine selection rules, the rounding to the target's
// minor unit and the two output texts.
#pragma once

#include <cstddef>

#include "rdmirva/records.h"
#include "rdmirva/types.h"

namespace tarvinel {

// Size of the caller's amount_out and round_diff buffers, terminator included.
inline constexpr std::size_t kOutputTextSize = 32;

// The fixed rate of a rate entry, units per euro, and its raw integer text
// value (the zero test is made on that value, before the division).
double RateValue(const tMVEBKuTa& entry);

// Converts dAmount from ISO_in to ISO_out on the rate table of eb, with the
// market rates drate1 (source) and drate2 (target) for currencies without a
// fixed rate. The codes count by their first three characters.
// Writes amount_out (empty unless the result is 0) and round_diff ("0"
// unless the result is 0), each at most kOutputTextSize bytes. Returns 0,
// 462, 463 or 464. Reads eb only; allocates nothing; throws nothing.
int16 ConvertAmount(const tMVEB& eb, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff);

}  // namespace tarvinel
