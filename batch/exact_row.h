// The exact path of a batch run: a row's texts converted on exact decimal
// values, instead of the double path (--exact) or beside it (--audit).
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>

#include "exact/decimal.h"
#include "exact/exact_rates.h"
#include "exact/output_texts.h"
#include "rdmirva/row_codes.h"
#include "rdmirva/types.h"
#include "tarvinel/conversion.h"
#include "tarvinel/loaded_data.h"
#include "text/number_scan.h"

namespace batch {

enum class ConversionPath {
  kDouble,      // TARVINEL's double arithmetic
  kExact,       // exact decimals; the added columns hold the exact results
  kAudit,       // both; the added columns hold the double results, three more the exact ones
  kAuditExact,  // both; the added columns hold the exact results, three more the double ones
};

// The columns an audit adds behind the four of every run, named after the
// other arithmetic.
inline constexpr const char* kAuditColumns[] = {"exact_converted", "exact_round_diff",
                                                "exact_code"};
inline constexpr const char* kAuditDoubleColumns[] = {"double_converted", "double_round_diff",
                                                      "double_code"};

constexpr bool IsAudit(ConversionPath path) {
  return path == ConversionPath::kAudit || path == ConversionPath::kAuditExact;
}
// The added columns hold the exact results.
constexpr bool IsExactFirst(ConversionPath path) {
  return path == ConversionPath::kExact || path == ConversionPath::kAuditExact;
}

// The codes the exact path gives a row whose texts it does not take.
constexpr bool IsTextRefusal(int32 code) {
  return code == kAmountNotNumber || code == kRateNotNumber || code == kAmountTooManyDigits ||
         code == kRateTooManyDigits;
}

// Converts the rows of one thread on exact values; the rate table of each
// loaded steering data is prepared on its first row.
class ExactRowConverter {
 public:
  // Results are rounded by `rounding`.
  explicit ExactRowConverter(exact::Rounding rounding = exact::Rounding::kHalfAway)
      : rounding_(rounding) {}

  // The amount and the market-rate texts as the row holds them (an empty
  // rate is zero). Writes amount_out and round_diff as the conversion does;
  // returns its code, or the row code of a text that is not a number or
  // has more digits than the exact arithmetic holds.
  int32 Convert(const tarvinel::LoadedData& data, const char* from, std::string_view amount,
                const char* to, std::string_view rate_from, std::string_view rate_to,
                char (&amount_out)[tarvinel::kOutputTextSize],
                char (&round_diff)[tarvinel::kOutputTextSize]);
  // The same with the amount already scanned in the plain form.
  int32 Convert(const tarvinel::LoadedData& data, const char* from, const text::NumberParts& amount,
                const char* to, std::string_view rate_from, std::string_view rate_to,
                char (&amount_out)[tarvinel::kOutputTextSize],
                char (&round_diff)[tarvinel::kOutputTextSize]);
  // The same with the results as decimals (exact::ConvertExact's), for a
  // caller that writes them in its own form.
  int32 Convert(const tarvinel::LoadedData& data, const char* from, const text::NumberParts& amount,
                const char* to, std::string_view rate_from, std::string_view rate_to,
                exact::Decimal& amount_out, exact::Decimal& round_diff);

  // The rate table of loaded data, prepared on first use.
  const exact::ExactRates& RatesOf(const tarvinel::LoadedData& data);

 private:
  // The row's values and the rate table of its data; the row code of a
  // text that is refused, else 0.
  struct Inputs {
    exact::Decimal amount, rate1, rate2;
    const exact::ExactRates* rates = nullptr;
  };
  int32 Prepare(const tarvinel::LoadedData& data, const text::NumberParts& amount,
                std::string_view rate_from, std::string_view rate_to, Inputs& inputs);

  exact::Rounding rounding_;
  // Loaded data stay at their address for the whole run (SteeringCache).
  std::unordered_map<const tarvinel::LoadedData*, std::unique_ptr<exact::ExactRates>> rates_;
  // Those of the row before, which the next row mostly shares.
  const tarvinel::LoadedData* last_data_ = nullptr;
  const exact::ExactRates* last_rates_ = nullptr;
};

}  // namespace batch
