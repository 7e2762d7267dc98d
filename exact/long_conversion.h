// The conversion at fixed rates of an amount of any number of digits: the
// control totals of a ledger summed over many rows leave the 28 digits of
// ConvertExact. Digit-string arithmetic, correct for any length and slow
// only for lengths no single amount has; the same rules as ConvertExact.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exact/exact_rates.h"
#include "exact/output_texts.h"

namespace exact {

// Converts amount, a plain decimal ("[-]digits[.digits]"), from ISO_in to
// ISO_out when neither needs a market rate (the euro, or a currency with a
// fixed rate): the euro amount between two national currencies rounded to
// three decimals halves away from zero, the result to the target's minor
// unit by `rounding`. Returns the result as a plain decimal ("-1022.59",
// "7"), or nothing when amount has another form, a currency has no fixed
// rate or its rate text no exact value.
std::optional<std::string> ConvertAtFixedRates(const ExactRates& rates, const char* ISO_in,
                                               std::string_view amount, const char* ISO_out,
                                               Rounding rounding = Rounding::kHalfAway);

}  // namespace exact
