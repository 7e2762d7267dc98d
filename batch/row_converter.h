// The conversion of one ledger row: its fields handed to the conversion
// exactly as TARVINEL would be called with them, and the output row with
// the four added columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/columns.h"
#include "batch/csv_reader.h"
#include "batch/exact_row.h"
#include "batch/key_table.h"
#include "batch/steering_cache.h"
#include "batch/summary.h"

namespace batch {

// The output row's layout.
struct RowFormat {
  char delimiter = ',';
  std::string line_end = "\n";
  // Which arithmetic fills the added columns; an audit adds kAuditColumns.
  ConversionPath path = ConversionPath::kDouble;
};

// The load key of the rows that name no date, or nullopt when the local
// date could not be had (such rows get code 490).
using TodayKey = std::optional<std::string>;

// Converts the rows of one thread; not shared between threads.
class RowConverter {
 public:
  RowConverter(const ColumnPlan& plan, const RowFormat& format, SteeringCache& cache,
               const TodayKey& today);

  // Appends the record's output row to out and counts it in summary. The
  // record has at most plan.width fields; a shorter one is padded with
  // empty fields and fails with kFieldsMissing. The control totals of the
  // pairs are kept aside until TakeTotals.
  void Convert(const CsvRecord& record, std::string& out, Summary& summary);

  // Adds the control totals of the rows converted since the last call to
  // summary, and starts afresh.
  void TakeTotals(Summary& summary);

 private:
  struct Outcome;
  Outcome ConvertFields(const CsvRecord& record, char (&amount_out)[32], char (&round_diff)[32]);
  std::string_view Value(const CsvRecord& record, const RowInput& input,
                         std::string& scratch) const;
  void AppendExactColumns(const Outcome& row, std::string& out) const;

  const ColumnPlan& plan_;
  const RowFormat& format_;
  DateLookup dates_;
  ExactRowConverter exact_;
  DateKey today_{};
  bool has_today_ = false;
  PairTotals& TotalsOf(std::uint64_t pair);
  // The totals kept aside, by pair: a flat index into a vector.
  KeyTable<std::uint32_t> pair_index_;
  std::vector<std::pair<std::uint64_t, PairTotals>> pair_totals_;
  // Unescaped copies of the fields that held quotes.
  std::string scratch_[6];
};

}  // namespace batch
