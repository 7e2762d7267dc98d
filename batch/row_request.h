// A ledger row's inputs taken from its fields: what the conversion is
// called with, exactly as TARVINEL would be called with them, or the row
// code of a field that cannot be handed to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/columns.h"
#include "batch/csv_reader.h"
#include "batch/date_format.h"
#include "batch/exact_row.h"
#include "batch/number_text.h"
#include "batch/steering_cache.h"
#include "batch/summary.h"
#include "exact/output_texts.h"
#include "rdmirva/types.h"
#include "text/number_scan.h"

namespace batch {

// The load key of the rows that name no date, or nullopt when the local
// date could not be had (such rows get code 490).
using TodayKey = std::optional<std::string>;

// How a ledger writes its numbers and dates, and the rounding rule of its
// results.
struct LedgerForm {
  // The decimal character and grouping of amounts and rates; blanks around
  // them and the accounting negatives "(12.50)", "12.50-" are always read.
  char decimal = '.';
  std::string thousands;  // empty: no grouping
  // Bytes that group digits as the separator does (where blanks group
  // them, the no-break spaces a spreadsheet writes, in the file's encoding).
  std::vector<std::string> also_thousands;
  std::string date_format = std::string(kDefaultDateFormat);
  exact::Rounding rounding = exact::Rounding::kHalfAway;
};

struct RowRequest {
  // 0, or the code of the first field that cannot be handed on; the rest
  // is then not read.
  int32 code = 0;
  // The amount and market-rate texts as the row holds them (the exact path
  // reads them itself).
  std::string_view amount_text, rate_from_text, rate_to_text;
  ParsedNumber amount;
  double rate_from = 0.0, rate_to = 0.0;  // 0: no market rate
  // The rate texts read beyond a double's range (the exact path may still
  // take them).
  bool rate_from_huge = false, rate_to_huge = false;
  CodeText from{}, to{};
  DateKey date{};  // today's key for a row without a date
  // The date's DayIndex when it was read from eight plain digits, else
  // kNoDayIndex: what the date lookup takes beside the key.
  std::int32_t day_index = kNoDayIndex;
};

// Reads the rows of one thread; not shared between threads.
class RowReader {
 public:
  RowReader(const ColumnPlan& plan, ConversionPath path, const TodayKey& today,
            const LedgerForm& form);

  // The request of a record with at most plan.width fields; a shorter one
  // gets kFieldsMissing. Its texts stay valid until the next call.
  const RowRequest& Read(const CsvRecord& record);

 private:
  std::string_view Value(const CsvRecord& record, const RowInput& input,
                         std::string& scratch) const {
    if (input.field == RowInput::kFixed) return input.fixed;
    return FieldValue(record.fields[input.field], scratch);
  }

  // A number field by the ledger's form, as the plain text the readers
  // take (in plain, or the field itself when it is plain already).
  [[gnu::always_inline]] inline std::string_view PlainNumber(std::string_view field,
                                                             std::string& plain);
  // The same for a field that is not plain as it stands.
  std::string_view FormedNumber(std::string_view field, std::string& plain);
  int32 ReadRate(std::string_view field, std::string& plain, std::string_view& text, double& rate,
                 bool& huge);

  const ColumnPlan& plan_;
  const ConversionPath path_;
  const LedgerForm& form_;
  text::NumberForm numbers_;
  DateKey today_{};
  bool has_today_ = false;
  bool plain_numbers_ = false;  // the decimal point '.', no grouping
  bool no_rates_ = false;       // neither market rate has a column or a fixed text
  RowRequest request_;
  // Each row starts as a copy of it: a fresh RowRequest{} is built, then
  // copied, and a constant one becomes a string instruction.
  const RowRequest empty_{};
  // Unescaped copies of the fields that held quotes, and the plain texts
  // of the numbers.
  std::string scratch_[6];
  std::string plain_[3];
  std::string spaced_;  // a field with its no-break spaces made blanks
};

}  // namespace batch
