// The pairs' totals settled once a run is through: the sum of the amounts
// converted at fixed rates, converted at once by the same rules, beside the
// sum of their converted lines; the difference is what rounding each line
// on its own gave or took.
#pragma once

#include "batch/summary.h"
#include "exact/output_texts.h"

namespace batch {

// Sets converted_at_once and rounding_difference of every pair with rows
// at fixed rates, exactly, whatever the number of digits of their sums;
// the pairs shared out among up to `threads` threads (a run's last serial
// step otherwise).
void SettleTotals(Summary& summary, exact::Rounding rounding, unsigned threads = 1);

}  // namespace batch
