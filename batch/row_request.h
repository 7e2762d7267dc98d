// A ledger row's inputs taken from its fields: what the conversion is
// called with, exactly as TARVINEL would be called with them, or the row
// code of a field that cannot be handed to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "batch/columns.h"
#include "batch/csv_reader.h"
#include "batch/exact_row.h"
#include "batch/number_text.h"
#include "batch/steering_cache.h"
#include "batch/summary.h"
#include "rdmirva/types.h"

namespace batch {

// The load key of the rows that name no date, or nullopt when the local
// date could not be had (such rows get code 490).
using TodayKey = std::optional<std::string>;

struct RowRequest {
  // 0, or the code of the first field that cannot be handed on; the rest
  // is then not read.
  int32 code = 0;
  // The amount and market-rate texts as the row holds them (the exact path
  // reads them itself).
  std::string_view amount_text, rate_from_text, rate_to_text;
  ParsedNumber amount;
  double rate_from = 0.0, rate_to = 0.0;  // 0: no market rate
  CodeText from{}, to{};
  DateKey date{};  // today's key for a row without a date
};

// Reads the rows of one thread; not shared between threads.
class RowReader {
 public:
  RowReader(const ColumnPlan& plan, ConversionPath path, const TodayKey& today);

  // The request of a record with at most plan.width fields; a shorter one
  // gets kFieldsMissing. Its texts stay valid until the next call.
  const RowRequest& Read(const CsvRecord& record);

 private:
  std::string_view Value(const CsvRecord& record, const RowInput& input,
                         std::string& scratch) const;

  const ColumnPlan& plan_;
  const ConversionPath path_;
  DateKey today_{};
  bool has_today_ = false;
  RowRequest request_;
  // Unescaped copies of the fields that held quotes.
  std::string scratch_[6];
};

}  // namespace batch
