// The exact path of a batch run: a row's texts converted on exact decimal
// values, instead of the double path (--exact) or beside it (--audit).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "batch/key_table.h"
#include "batch/number_text.h"
#include "exact/decimal.h"
#include "exact/exact_conversion.h"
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

  // The plan of a conversion from `from` to `to` on loaded data, prepared
  // on the first row of the three; pair is their PairKey. Valid until the
  // next call.
  const exact::ConversionPlan& PlanOf(const tarvinel::LoadedData& data, std::uint64_t pair,
                                      const char* from, const char* to) {
    const std::uint32_t table = TableOf(data);
    if (table < kKeptTables) {
      if (const std::uint32_t* index = plan_index_.Find(PlanKey(table, pair))) {
        return plans_[*index];
      }
    }
    return NewPlan(table, pair, from, to);
  }

  // The row on word arithmetic (exact::ConvertOnWords), the market-rate
  // texts refused as Convert refuses them: true with the results Convert
  // gives at code 0, or false when the row is one for Convert.
  bool ConvertOnWords(const exact::ConversionPlan& plan, const DecimalParts& amount,
                      std::string_view rate_from, std::string_view rate_to,
                      exact::WordResult& out) const {
    if (plan.steps == 0 || !amount.has_significand) return false;
    // The amount's decimals; more than a word's digits of them are for the
    // general path, which also counts them against its limit.
    const int64 scale = static_cast<int64>(amount.fraction.size()) - amount.exponent;
    if (scale < 0 || scale > static_cast<int64>(kWordDigits)) return false;
    // Market rates this plan does not use are still refused as Convert does.
    if ((!rate_from.empty() || !rate_to.empty()) && !ReadableRates(rate_from, rate_to)) {
      return false;
    }
    return exact::ConvertOnWords(plan, amount.negative, amount.significand,
                                 static_cast<int32>(scale), out, rounding_);
  }

 private:
  // The row's values and the rate table of its data; the row code of a
  // text that is refused, else 0.
  struct Inputs {
    exact::Decimal amount, rate1, rate2;
    const exact::ExactRates* rates = nullptr;
  };
  int32 Prepare(const tarvinel::LoadedData& data, const text::NumberParts& amount,
                std::string_view rate_from, std::string_view rate_to, Inputs& inputs);

  // The plans are kept by table index (above the 48 bits of the pair) and
  // pair; the tables of indices beyond have theirs made anew each row.
  static constexpr int kPairBits = 48;
  static constexpr std::uint32_t kKeptTables = 1u << (64 - kPairBits);
  static std::uint64_t PlanKey(std::uint32_t table, std::uint64_t pair) {
    return std::uint64_t{table} << kPairBits | pair;
  }
  const exact::ConversionPlan& NewPlan(std::uint32_t table, std::uint64_t pair, const char* from,
                                       const char* to);
  static bool ReadableRates(std::string_view rate_from, std::string_view rate_to);

  // The index of the data's rate table in rates_, prepared on first use;
  // the tables met last are found in recent_ by a hash of their address.
  static constexpr int kRecentBits = 5;
  static std::size_t RecentSlot(const tarvinel::LoadedData& data) {
    constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15u;
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(&data) * kGoldenRatio) >>
                                    (64 - kRecentBits));
  }
  std::uint32_t TableOf(const tarvinel::LoadedData& data) {
    const Recent& recent = recent_[RecentSlot(data)];
    return recent.data == &data ? recent.table : FindTable(data);
  }
  std::uint32_t FindTable(const tarvinel::LoadedData& data);

  exact::Rounding rounding_;
  // Loaded data stay at their address for the whole run (SteeringCache):
  // their rate tables by address.
  KeyTable<std::uint32_t> table_index_;
  std::vector<std::unique_ptr<exact::ExactRates>> rates_;
  struct Recent {
    const tarvinel::LoadedData* data = nullptr;
    std::uint32_t table = 0;
  };
  Recent recent_[1 << kRecentBits];
  KeyTable<std::uint32_t> plan_index_;
  std::vector<exact::ConversionPlan> plans_;
  exact::ConversionPlan unkept_plan_;  // of a table beyond kKeptTables
};

}  // namespace batch
