// The conversion of one amount on the rate table of a result block: the
// currency classes, the nine selection rules, the rounding to the target's
// minor unit and the two output texts.
#pragma once

#include <cstddef>

#include "rdmirva/records.h"
#include "rdmirva/types.h"
#include "tarvinel/rate_view.h"

namespace tarvinel {

// Size of the caller's amount_out and round_diff buffers, terminator included.
inline constexpr std::size_t kOutputTextSize = 32;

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
