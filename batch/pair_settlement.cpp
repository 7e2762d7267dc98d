#include "batch/pair_settlement.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "batch/number_text.h"
#include "exact/exact_rates.h"
#include "exact/long_conversion.h"

namespace batch {
namespace {

// The parts of a plain decimal as ConvertAtFixedRates writes it, of any
// length (the field reader's splitter stops at a field's).
DecimalParts PartsOf(std::string_view plain) {
  DecimalParts parts;
  parts.negative = !plain.empty() && plain.front() == '-';
  if (parts.negative) plain.remove_prefix(1);
  const std::size_t point = plain.find('.');
  parts.integer = plain.substr(0, point);
  if (point != std::string_view::npos) parts.fraction = plain.substr(point + 1);
  parts.length = plain.size();
  return parts;
}

// The exact rates of each rate table the pairs were converted on, read
// once per table and thread: a run meets a few tables and hundreds of
// pairs, and reading a table's rates costs more than a pair's settlement.
class RatesByTable {
 public:
  const exact::ExactRates& Of(const tarvinel::LoadedData& data) {
    for (const auto& [table, rates] : read_) {
      if (table == &data) return *rates;
    }
    read_.emplace_back(&data, std::make_unique<exact::ExactRates>(data.block));
    return *read_.back().second;
  }

 private:
  std::vector<std::pair<const tarvinel::LoadedData*, std::unique_ptr<exact::ExactRates>>> read_;
};

void Settle(std::uint64_t key, PairTotals& pair, exact::Rounding rounding, RatesByTable& tables) {
  if (pair.fixed_rows == 0 || pair.fixed_data == nullptr) return;
  CodeText from, to;
  PairCodes(key, from, to);
  const std::optional<std::string> at_once = exact::ConvertAtFixedRates(
      tables.Of(*pair.fixed_data), from, pair.fixed_amount.ToString(), to, rounding);
  if (!at_once) return;
  DecimalParts parts = PartsOf(*at_once);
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

void SettleTotals(Summary& summary, exact::Rounding rounding, unsigned threads) {
  std::vector<std::pair<std::uint64_t, PairTotals*>> pairs;
  pairs.reserve(summary.pairs.size());
  for (auto& [key, pair] : summary.pairs) {
    if (pair.fixed_rows != 0) pairs.emplace_back(key, &pair);
  }
  // A thread for fewer pairs than this costs more than it saves.
  constexpr std::size_t kPairsPerThread = 16;
  const std::size_t count = std::min<std::size_t>(
      std::max(threads, 1u), (pairs.size() + kPairsPerThread - 1) / kPairsPerThread);
  // Each thread settles every count-th pair from its own start: a pair's
  // fields are written by one thread only.
  auto settle_from = [&pairs, rounding, count](std::size_t start) {
    RatesByTable tables;
    for (std::size_t i = start; i < pairs.size(); i += count) {
      Settle(pairs[i].first, *pairs[i].second, rounding, tables);
    }
  };
  std::vector<std::thread> helpers;
  for (std::size_t start = 1; start < count; ++start) helpers.emplace_back(settle_from, start);
  settle_from(0);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace batch
