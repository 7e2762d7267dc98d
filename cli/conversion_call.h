// One conversion of checked arguments, through TARVINEL's doubles or on
// exact decimals, with its results as texts; for the convert command and
// the local service.
#pragma once

#include <cstdint>
#include <string>

#include "exact/decimal.h"
#include "rdmirva/service.h"

namespace cli {

struct ConversionOutcome {
  int16_t code = 0;
  std::string amount, round_diff, phase;  // phase empty when none was reached
};

// The steering data come from source, loaded for the call; from and to
// are currency codes, date a booking date as TARVINEL takes it.
ConversionOutcome ConvertOnDoubles(const SteeringSource& source, const std::string& from,
                                   double amount, const std::string& to, double rate_from,
                                   double rate_to, const std::string& date);

ConversionOutcome ConvertOnExactValues(const SteeringSource& source, const std::string& from,
                                       const exact::Decimal& amount, const std::string& to,
                                       const exact::Decimal& rate_from,
                                       const exact::Decimal& rate_to, const std::string& date);

}  // namespace cli
