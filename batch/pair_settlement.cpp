#include "batch/pair_settlement.h"

#include "batch/number_text.h"
#include "exact/decimal.h"
#include "exact/exact_conversion.h"
#include "exact/exact_rates.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "text/plain_decimal.h"

namespace batch {
namespace {

void Settle(std::uint64_t key, PairTotals& pair, exact::Rounding rounding) {
  if (pair.fixed_rows == 0 || pair.fixed_data == nullptr) return;
  exact::Decimal sum;
  if (exact::ParseDecimal(pair.fixed_amount.ToString(), exact::kMaxAmountDigits, sum) !=
      exact::ParseStatus::kOk) {
    return;
  }
  CodeText from, to;
  PairCodes(key, from, to);
  const exact::ExactRates rates(pair.fixed_data->block);
  char amount[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  if (exact::ConvertExact(rates, from, sum, to, exact::Decimal{}, exact::Decimal{}, amount,
                          round_diff, rounding) != Rc0000) {
    return;
  }
  const std::optional<std::string> at_once = text::PlainDecimal(amount);
  DecimalParts parts;
  if (!at_once || !SplitDecimal(*at_once, parts)) return;
  // Through a total, as the sums are written: a negative zero is 0.
  DecimalTotal sum_at_once;
  sum_at_once.Add(parts);
  DecimalTotal difference = pair.fixed_converted;
  parts.negative = !parts.negative;
  difference.Add(parts);
  pair.converted_at_once = sum_at_once.ToString();
  pair.rounding_difference = difference.ToString();
}

}  // namespace

void SettleTotals(Summary& summary, exact::Rounding rounding) {
  for (auto& [key, pair] : summary.pairs) Settle(key, pair, rounding);
}

}  // namespace batch
