#include "batch/row_converter.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "batch/number_text.h"
#include "batch/row_codes.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "tarvinel/date_key.h"
#include "tarvinel/loaded_data.h"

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

struct RowConverter::Outcome {
  int32 code = Rc0000;
  char phase = '\0';
  bool converted = false;  // amount_out holds the converted amount
  bool diff = false;       // round_diff holds a text (also on a failed conversion)
  CodeText from{}, to{};
  DecimalParts amount;
  // An audit's exact result, when the row reached both conversions.
  bool compared = false;
  int32 exact_code = Rc0000;
  bool exact_diff = false;  // exact_round_diff holds a text
  char exact_amount[tarvinel::kOutputTextSize] = {};
  char exact_round_diff[tarvinel::kOutputTextSize] = {};
};

RowConverter::RowConverter(const ColumnPlan& plan, const RowFormat& format, SteeringCache& cache,
                           const TodayKey& today)
    : plan_(plan), format_(format), dates_(cache) {
  if (today) {
    CutText(*today, today_);
    has_today_ = true;
  }
}

std::string_view RowConverter::Value(const CsvRecord& record, const RowInput& input,
                                     std::string& scratch) const {
  if (input.field == RowInput::kFixed) return input.fixed;
  return FieldValue(record.fields[input.field], scratch);
}

RowConverter::Outcome RowConverter::ConvertFields(const CsvRecord& record, char (&amount_out)[32],
                                                  char (&round_diff)[32]) {
  Outcome row;
  if (record.fields.size() < plan_.width) {
    row.code = kFieldsMissing;
    return row;
  }
  // A number beyond a double's range has more digits than the exact path
  // holds, which it tells by its own code.
  const bool exact_only = format_.path == ConversionPath::kExact;
  const std::string_view amount_text = Value(record, plan_.amount, scratch_[0]);
  const ParsedNumber amount = ParseNumber(amount_text);
  if (amount.status == NumberStatus::kNotNumber ||
      (amount.status == NumberStatus::kOutOfRange && !exact_only)) {
    row.code = amount.status == NumberStatus::kNotNumber ? int32{kAmountNotNumber}
                                                         : int32{Rc02_NichtDarstellbar};
    return row;
  }
  row.amount = amount.parts;
  double drate1 = 0.0;
  double drate2 = 0.0;
  const std::string_view rate_from_text = Value(record, plan_.rate_from, scratch_[1]);
  const std::string_view rate_to_text = Value(record, plan_.rate_to, scratch_[2]);
  row.code = ReadRate(rate_from_text, drate1);
  if (row.code == Rc0000) row.code = ReadRate(rate_to_text, drate2);
  if (exact_only && row.code == Rc02_NichtDarstellbar) row.code = Rc0000;
  if (row.code != Rc0000) return row;

  CutText(Value(record, plan_.from, scratch_[3]), row.from);
  CutText(Value(record, plan_.to, scratch_[4]), row.to);
  DateKey key;
  if (!tarvinel::CutDateKey(Value(record, plan_.date, scratch_[5]), key)) {
    if (!has_today_) {
      row.code = Rc03_ZeitFehler;
      return row;
    }
    std::memcpy(key, today_, sizeof key);
  }

  const DateData date = dates_.Find(key);
  if (date.code != Rc0000) {
    row.code = date.code;
    return row;
  }
  row.phase = date.phase;
  if (exact_only) {
    row.code = exact_.Convert(*date.data, row.from, amount_text, row.to, rate_from_text,
                              rate_to_text, amount_out, round_diff);
  } else {
    row.code = tarvinel::ConvertLoaded(*date.data, row.from, amount.value, row.to, drate1, drate2,
                                       amount_out, round_diff);
  }
  if (format_.path == ConversionPath::kAudit) {
    row.exact_code = exact_.Convert(*date.data, row.from, amount_text, row.to, rate_from_text,
                                    rate_to_text, row.exact_amount, row.exact_round_diff);
    row.exact_diff = !IsTextRefusal(row.exact_code);
    row.compared = true;
  }
  row.converted = row.code == Rc0000;
  row.diff = !IsTextRefusal(row.code);
  return row;
}

void RowConverter::AppendExactColumns(const Outcome& row, std::string& out) const {
  // A row that never reached the conversions has the same code on both paths.
  // Written on the stack in one pass, as the four columns before them.
  const char delimiter = format_.delimiter;
  constexpr std::size_t kCodeRoom = 16;
  char columns[2 * kPlainConversionRoom + kCodeRoom + 8];
  char* p = columns;
  DecimalParts parts;
  *p++ = delimiter;
  if (row.compared && row.exact_code == Rc0000) {
    if (char* end = WriteConversionPlain(row.exact_amount, p, parts)) p = end;
  }
  *p++ = delimiter;
  if (row.compared && row.exact_diff) {
    if (char* end = WriteConversionPlain(row.exact_round_diff, p, parts)) p = end;
  }
  *p++ = delimiter;
  const int32 code = row.compared ? row.exact_code : row.code;
  p = std::to_chars(p, p + kCodeRoom, code).ptr;
  out.append(columns, static_cast<std::size_t>(p - columns));
}

void RowConverter::Convert(const CsvRecord& record, std::string& out, Summary& summary) {
  static_assert(tarvinel::kOutputTextSize == 32);
  char amount_out[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  const Outcome row = ConvertFields(record, amount_out, round_diff);

  // The input row as it stands, padded to the header's width.
  out.append(record.raw);
  if (record.fields.size() < plan_.width) {
    out.append(plan_.width - record.fields.size(), format_.delimiter);
  }

  // The four added columns, put together on the stack: the conversion's
  // texts are short.
  const char delimiter = format_.delimiter;
  DecimalParts converted;
  DecimalParts diff;
  constexpr std::size_t kCodeRoom = 16;
  char columns[2 * kPlainConversionRoom + kCodeRoom + 8];
  char* p = columns;
  *p++ = delimiter;
  if (row.converted) {
    char* end = WriteConversionPlain(amount_out, p, converted);
    if (end != nullptr) p = end;
  }
  *p++ = delimiter;
  if (row.diff) {
    char* end = WriteConversionPlain(round_diff, p, diff);
    if (end != nullptr) p = end;
  }
  *p++ = delimiter;
  if (row.phase != '\0') *p++ = row.phase;
  *p++ = delimiter;
  p = std::to_chars(p, p + kCodeRoom, row.code).ptr;
  out.append(columns, static_cast<std::size_t>(p - columns));
  if (format_.path == ConversionPath::kAudit) AppendExactColumns(row, out);
  out.append(format_.line_end);

  summary.audited = summary.audited || format_.path == ConversionPath::kAudit;
  if (row.compared) {
    AuditCounts& audit = summary.audit[PairKey(row.from, row.to)];
    ++audit.rows;
    if (row.exact_code != row.code || std::strcmp(row.exact_amount, amount_out) != 0) {
      ++audit.differing;
    }
  }

  ++summary.rows_read;
  if (!row.converted) {
    ++summary.failures[row.code];
    return;
  }
  ++summary.rows_converted;
  PairTotals& pair = TotalsOf(PairKey(row.from, row.to));
  ++pair.rows;
  pair.amount.Add(row.amount);
  pair.converted.Add(converted);
  pair.round_diff.Add(diff);
}

PairTotals& RowConverter::TotalsOf(std::uint64_t pair) {
  if (const std::uint32_t* index = pair_index_.Find(pair)) return pair_totals_[*index].second;
  pair_index_.Insert(pair, static_cast<std::uint32_t>(pair_totals_.size()));
  return pair_totals_.emplace_back(pair, PairTotals{}).second;
}

void RowConverter::TakeTotals(Summary& summary) {
  for (const auto& [key, totals] : pair_totals_) {
    PairTotals& mine = summary.pairs[key];
    mine.rows += totals.rows;
    mine.amount.Add(totals.amount);
    mine.converted.Add(totals.converted);
    mine.round_diff.Add(totals.round_diff);
  }
  pair_index_.Clear();
  pair_totals_.clear();
}

}  // namespace batch
