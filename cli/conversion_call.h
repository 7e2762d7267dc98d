// One conversion of checked arguments, through TARVINEL's doubles or on
// exact decimals, with its results as texts; for the convert command and
// the local service.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "exact/decimal.h"
#include "exact/exact_rates.h"
#include "exact/output_texts.h"
#include "rdmirva/service.h"
#include "tarvinel/date_cache.h"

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
                                       const exact::Decimal& rate_to, const std::string& date,
                                       exact::Rounding rounding = exact::Rounding::kHalfAway);

// The same conversions for many amounts at once: each booking date's data
// loaded from the file once, on its first use, and kept as long as the
// object; the results are those of the calls above. Not for several
// threads at once.
class ConversionBatch {
 public:
  explicit ConversionBatch(const SteeringSource& source);

  ConversionOutcome OnDoubles(const std::string& from, double amount, const std::string& to,
                              double rate_from, double rate_to, const std::string& date);
  ConversionOutcome OnExactValues(const std::string& from, const exact::Decimal& amount,
                                  const std::string& to, const exact::Decimal& rate_from,
                                  const exact::Decimal& rate_to, const std::string& date,
                                  exact::Rounding rounding = exact::Rounding::kHalfAway);

 private:
  tarvinel::DateCache dates_;
  // The exact rate table of each loaded data, made on its first use.
  std::unordered_map<const tarvinel::LoadedData*, std::unique_ptr<exact::ExactRates>> rates_;
};

}  // namespace cli
