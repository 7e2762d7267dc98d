#include "handle/handle.h"

#include <cstring>

#include "batch/key_table.h"
#include "exact/exact_conversion.h"
#include "handle/row_checks.h"
#include "handle/row_values.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "text/currency_code.h"

namespace handle {
namespace {

// Any date reads the whole file: this one serves to see whether it loads.
constexpr DateKey kProbeDate = "20000101";

bool TextColumn(const selvaran_column& c) { return c.kind == SELVARAN_COLUMN_TEXT && c.width > 0; }

// 0, 403 (a column or its data is missing) or 711 (a kind or width the
// place does not take).
int32 CheckColumn(const selvaran_column* column, std::size_t rows, bool optional,
                  int32 number_kind) {
  if (column == nullptr) return optional ? Rc0000 : int32{SELVARAN_NULL_ARGUMENT};
  if (column->kind == SELVARAN_COLUMN_ABSENT) {
    return optional ? Rc0000 : int32{SELVARAN_BAD_ARGUMENT};
  }
  if (!TextColumn(*column) && column->kind != number_kind) return SELVARAN_BAD_ARGUMENT;
  if (rows > 0 && column->data == nullptr) return SELVARAN_NULL_ARGUMENT;
  return Rc0000;
}

int32 CheckCall(int32 engine, std::size_t rows, const RowColumns& in) {
  // The payments rule is one of the exact engine.
  if (engine != SELVARAN_ENGINE_DOUBLE && engine != SELVARAN_ENGINE_EXACT &&
      engine != (SELVARAN_ENGINE_EXACT | SELVARAN_ROUNDING_BG_PAYMENTS)) {
    return SELVARAN_BAD_ARGUMENT;
  }
  // A code column has no number kind: SELVARAN_COLUMN_ABSENT never matches
  // a present column.
  const struct {
    const selvaran_column* column;
    bool optional;
    int32 number_kind;
  } places[] = {
      {in.from, false, SELVARAN_COLUMN_ABSENT},     {in.to, false, SELVARAN_COLUMN_ABSENT},
      {in.amount, false, SELVARAN_COLUMN_DOUBLE},   {in.date, false, SELVARAN_COLUMN_INT32},
      {in.rate_from, true, SELVARAN_COLUMN_DOUBLE}, {in.rate_to, true, SELVARAN_COLUMN_DOUBLE},
  };
  int32 worst = Rc0000;
  for (const auto& place : places) {
    const int32 code = CheckColumn(place.column, rows, place.optional, place.number_kind);
    if (code == SELVARAN_NULL_ARGUMENT) return code;
    if (code != Rc0000) worst = code;
  }
  return worst;
}

// Splits a result text of the conversion ("5113e-2", "-8118804e-10", "7",
// "0") into its integer digits and its scale.
void WriteNumber(const char* text, char* digits, int8_t* scale, std::size_t row) {
  const char* e = std::strchr(text, 'e');
  const std::size_t length = e != nullptr ? static_cast<std::size_t>(e - text) : std::strlen(text);
  if (digits != nullptr) {
    char* place = digits + row * SELVARAN_DIGITS_SIZE;
    std::memset(place, 0, SELVARAN_DIGITS_SIZE);
    std::memcpy(place, text, length);
  }
  if (scale != nullptr) {
    int value = 0;
    // "e-" and the digits of the scale.
    if (e != nullptr) {
      for (const char* p = e + 2; *p != '\0'; ++p) value = value * 10 + (*p - '0');
    }
    scale[row] = static_cast<int8_t>(value);
  }
}

void WriteRow(const RowOutputs& out, std::size_t row, int32 code, char phase,
              const char* amount_text, const char* cut_text) {
  WriteNumber(amount_text, out.amount_digits, out.amount_scale, row);
  WriteNumber(cut_text, out.cut_digits, out.cut_scale, row);
  if (out.phase != nullptr) out.phase[row] = phase;
  out.code[row] = code;
}

// The dates a call meets, in front of the generation: a row of the date
// of the row before, or of a date met earlier in the call, takes no lock.
class DateMemo {
 public:
  explicit DateMemo(Generation& generation) : generation_(generation) {}

  DateEntry Find(const DateKey& key) {
    const std::uint64_t packed = tarvinel::PackDateKey(key);
    if (has_last_ && packed == last_key_) return last_;
    // The table is filled from the second date on, so that a call of one
    // date needs none.
    const DateEntry* known = known_.size() != 0 ? known_.Find(packed) : nullptr;
    const DateEntry found = known != nullptr ? *known : generation_.Find(key);
    if (known == nullptr && has_last_) {
      if (known_.size() == 0) known_.Insert(last_key_, last_);
      known_.Insert(packed, found);
    }
    last_key_ = packed;
    last_ = found;
    has_last_ = true;
    return last_;
  }

 private:
  Generation& generation_;
  batch::KeyTable<DateEntry> known_;
  std::uint64_t last_key_ = 0;
  DateEntry last_;
  bool has_last_ = false;
};

// Today's load key, asked for once per call and only when a row needs it.
class TodayKey {
 public:
  bool Get(DateKey& key) {
    if (!asked_) {
      asked_ = true;
      had_ = tarvinel::TodayKey(today_);
    }
    if (had_) std::memcpy(key, today_, sizeof today_);
    return had_;
  }

 private:
  bool asked_ = false;
  bool had_ = false;
  DateKey today_{};
};

}  // namespace

int32 Handle::Open(const char* path, const char* project, std::unique_ptr<Handle>& out) {
  if (path == nullptr) return SELVARAN_NULL_ARGUMENT;
  ProjectName name;
  std::memset(name, ' ', kProjectLength);
  name[kProjectLength] = '\0';
  if (project != nullptr) {
    const std::size_t length = std::strlen(project);
    if (length > kProjectLength) return SELVARAN_BAD_ARGUMENT;
    std::memcpy(name, project, length);
  }
  std::unique_ptr<Handle> handle(new Handle(path, name));
  const int32 code = handle->source_.Current()->Find(kProbeDate).code;
  if (code != Rc0000) return code;
  out = std::move(handle);
  return Rc0000;
}

int32 Handle::Check() { return source_.Current()->Find(kProbeDate).code; }

int32 Handle::ConvertRows(int32 engine, std::size_t rows, const RowColumns& in,
                          const RowOutputs& out) {
  if (out.code == nullptr) return SELVARAN_NULL_ARGUMENT;
  if (const int32 refused = CheckCall(engine, rows, in); refused != Rc0000) {
    for (std::size_t row = 0; row < rows; ++row) WriteRow(out, row, refused, '\0', "", "");
    return refused;
  }
  const std::shared_ptr<Generation> generation = source_.Current();
  DateMemo dates(*generation);
  TodayKey today;
  const bool exact_engine = (engine & ~SELVARAN_ROUNDING_BG_PAYMENTS) == SELVARAN_ENGINE_EXACT;
  const exact::Rounding rounding = (engine & SELVARAN_ROUNDING_BG_PAYMENTS) != 0
                                       ? exact::Rounding::kBgPayments
                                       : exact::Rounding::kHalfAway;
  for (std::size_t row = 0; row < rows; ++row) {
    double amount = 0, rate_from = 0, rate_to = 0;
    exact::Decimal exact_amount, exact_rate_from, exact_rate_to;
    int32 code;
    if (exact_engine) {
      code = ExactAmount(*in.amount, row, exact_amount);
      if (code == Rc0000) code = ExactRate(in.rate_from, row, exact_rate_from);
      if (code == Rc0000) code = ExactRate(in.rate_to, row, exact_rate_to);
    } else {
      code = DoubleAmount(*in.amount, row, amount);
      if (code == Rc0000) code = DoubleRate(in.rate_from, row, rate_from);
      if (code == Rc0000) code = DoubleRate(in.rate_to, row, rate_to);
    }
    if (code != Rc0000) {
      WriteRow(out, row, code, '\0', "", "");
      continue;
    }
    // In the order the batch run checks a row's fields, so that a row
    // refused for several reasons gets the same code.
    char from[4], to[4];
    if (!text::ReadCurrencyCode(TextAt(*in.from, row), from) ||
        !text::ReadCurrencyCode(TextAt(*in.to, row), to)) {
      WriteRow(out, row, SELVARAN_CODE_NOT_LETTERS, '\0', "", "");
      continue;
    }
    if (!exact::RuleCovers(rounding, from, to)) {
      WriteRow(out, row, SELVARAN_ROUNDING_NOT_FOR_PAIR, '\0', "", "");
      continue;
    }
    DateKey key;
    const DateRead date = in.date->kind == SELVARAN_COLUMN_INT32
                              ? ReadDateNumber(Int32At(*in.date, row), key)
                              : ReadDateText(TextAt(*in.date, row), key);
    if (date == DateRead::kNotCalendar) {
      WriteRow(out, row, SELVARAN_DATE_NOT_CALENDAR, '\0', "", "");
      continue;
    }
    if (date == DateRead::kToday && !today.Get(key)) {
      WriteRow(out, row, Rc03_ZeitFehler, '\0', "", "");
      continue;
    }
    const DateEntry entry = dates.Find(key);
    if (entry.code != Rc0000) {
      WriteRow(out, row, entry.code, '\0', "", "");
      continue;
    }
    char amount_out[tarvinel::kOutputTextSize];
    char cut_out[tarvinel::kOutputTextSize];
    code = exact_engine ? exact::ConvertExact(*entry.exact, from, exact_amount, to, exact_rate_from,
                                              exact_rate_to, amount_out, cut_out, rounding)
                        : tarvinel::ConvertLoaded(*entry.data, from, amount, to, rate_from, rate_to,
                                                  amount_out, cut_out);
    WriteRow(out, row, code, entry.phase, amount_out, cut_out);
  }
  return Rc0000;
}

}  // namespace handle
