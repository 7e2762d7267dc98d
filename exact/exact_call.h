// One conversion as a TARVINEL call makes it, on exact values: the steering
// data of the booking date loaded through the service, then the exact
// conversion on them. For tools that convert one amount at a time; nothing
// is cached between calls.
#pragma once

#include "exact/decimal.h"
#include "exact/output_texts.h"
#include "rdmirva/service.h"
#include "rdmirva/types.h"
#include "tarvinel/conversion.h"

namespace exact {

struct ExactCall {
  int16 code = 0;     // the load's code when it failed, else the conversion's
  char phase = '\0';  // '1', '2' or '3' once the data are loaded
  char amount_out[tarvinel::kOutputTextSize] = {};
  char round_diff[tarvinel::kOutputTextSize] = {};
};

// The steering data are read from source. date is the booking-date text as TARVINEL takes it: its
// first eight characters, or today's local date when it names none (empty, "00000000", "99999999");
// 490 when that date cannot be had.
ExactCall ConvertExactOnDate(const SteeringSource& source, const char* ISO_in,
                             const Decimal& amount, const char* ISO_out, const Decimal& rate1,
                             const Decimal& rate2, const char* date,
                             Rounding rounding = Rounding::kHalfAway);

}  // namespace exact
