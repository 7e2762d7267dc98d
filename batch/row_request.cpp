#include "batch/row_request.h"

#include <algorithm>
#include <cstring>

#include "batch/row_codes.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/date_key.h"

namespace batch {
namespace {

static_assert(sizeof(CodeText) == 4, "a code buffer as TARVINEL's: three characters and a NUL");

// The first N - 1 characters of a field as a terminated text, ended early
// by a NUL in the field as a C text would be: what TARVINEL reads after it
// has cut its argument.
template <std::size_t N>
void CutText(std::string_view value, char (&out)[N]) {
  std::memset(out, 0, N);
  const std::size_t n = std::min(value.size(), N - 1);
  for (std::size_t i = 0; i < n && value[i] != '\0'; ++i) out[i] = value[i];
}

// A market-rate field: empty means no rate, 0.
int32 ReadRate(std::string_view text, double& rate) {
  rate = 0.0;
  if (text.empty()) return Rc0000;
  const ParsedNumber parsed = ParseNumber(text);
  if (parsed.status == NumberStatus::kNotNumber) return kRateNotNumber;
  if (parsed.status == NumberStatus::kOutOfRange) return Rc02_NichtDarstellbar;
  rate = parsed.value;
  return Rc0000;
}

}  // namespace

RowReader::RowReader(const ColumnPlan& plan, ConversionPath path, const TodayKey& today)
    : plan_(plan), path_(path) {
  if (today) {
    CutText(*today, today_);
    has_today_ = true;
  }
}

std::string_view RowReader::Value(const CsvRecord& record, const RowInput& input,
                                  std::string& scratch) const {
  if (input.field == RowInput::kFixed) return input.fixed;
  return FieldValue(record.fields[input.field], scratch);
}

const RowRequest& RowReader::Read(const CsvRecord& record) {
  RowRequest& row = request_;
  row = RowRequest{};
  if (record.fields.size() < plan_.width) {
    row.code = kFieldsMissing;
    return row;
  }
  // A number beyond a double's range has more digits than the exact path
  // holds, which it tells by its own code.
  const bool exact_only = path_ == ConversionPath::kExact;
  row.amount_text = Value(record, plan_.amount, scratch_[0]);
  if (exact_only) {
    // The exact path reads the parts alone: no double to compute.
    if (SplitDecimal(row.amount_text, row.amount.parts)) row.amount.status = NumberStatus::kOk;
  } else {
    row.amount = ParseNumber(row.amount_text);
  }
  if (row.amount.status == NumberStatus::kNotNumber ||
      (row.amount.status == NumberStatus::kOutOfRange && !exact_only)) {
    row.code = row.amount.status == NumberStatus::kNotNumber ? int32{kAmountNotNumber}
                                                             : int32{Rc02_NichtDarstellbar};
    return row;
  }
  row.rate_from_text = Value(record, plan_.rate_from, scratch_[1]);
  row.rate_to_text = Value(record, plan_.rate_to, scratch_[2]);
  row.code = ReadRate(row.rate_from_text, row.rate_from);
  if (row.code == Rc0000) row.code = ReadRate(row.rate_to_text, row.rate_to);
  if (exact_only && row.code == Rc02_NichtDarstellbar) row.code = Rc0000;
  if (row.code != Rc0000) return row;

  CutText(Value(record, plan_.from, scratch_[3]), row.from);
  CutText(Value(record, plan_.to, scratch_[4]), row.to);
  if (!tarvinel::CutDateKey(Value(record, plan_.date, scratch_[5]), row.date)) {
    if (!has_today_) {
      row.code = Rc03_ZeitFehler;
      return row;
    }
    std::memcpy(row.date, today_, sizeof row.date);
  }
  return row;
}

}  // namespace batch
