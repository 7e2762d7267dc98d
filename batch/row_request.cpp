#include "batch/row_request.h"

#include <algorithm>
#include <cstring>

#include "rdmirva/return_codes.h"
#include "rdmirva/row_codes.h"
#include "text/currency_code.h"
#include "text/digits.h"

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

}  // namespace

RowReader::RowReader(const ColumnPlan& plan, ConversionPath path, const TodayKey& today,
                     const LedgerForm& form)
    : plan_(plan), path_(path), form_(form) {
  numbers_.decimal = form.decimal;
  numbers_.thousands = form_.thousands;
  numbers_.accounting_negatives = true;
  numbers_.surrounding_blanks = true;
  if (today) {
    CutText(*today, today_);
    has_today_ = true;
  }
  plain_numbers_ = form.decimal == '.' && form.thousands.empty();
  auto absent = [](const RowInput& input) {
    return input.field == RowInput::kFixed && input.fixed.empty();
  };
  no_rates_ = absent(plan.rate_from) && absent(plan.rate_to);
}

namespace {

// A field the plain readers take as it stands, or refuse as they would
// anyway: no grouping, no blanks or accounting signs around it.
bool LooksPlain(std::string_view field) {
  if (field.empty()) return true;
  const char first = field.front();
  const char last = field.back();
  return (text::IsDigit(first) || first == '+' || first == '-' || first == '.') &&
         (text::IsDigit(last) || last == '.');
}

}  // namespace

std::string_view RowReader::PlainNumber(std::string_view field, std::string& plain) {
  // Most fields are plain already and pass as they stand.
  if (plain_numbers_ && LooksPlain(field)) return field;
  return FormedNumber(field, plain);
}

std::string_view RowReader::FormedNumber(std::string_view field, std::string& plain) {
  for (const std::string& other : form_.also_thousands) {
    if (other.empty() || field.find(other) == std::string_view::npos) continue;
    spaced_.assign(field);
    for (std::size_t at; (at = spaced_.find(other)) != std::string::npos;) {
      spaced_.replace(at, other.size(), form_.thousands);
    }
    field = spaced_;
  }
  text::NumberParts parts;
  if (!text::ScanNumber(field, parts, numbers_)) return {};
  plain.resize(text::NumberTextLength(parts));
  plain.resize(static_cast<std::size_t>(text::WriteNumberText(plain.data(), parts) - plain.data()));
  return plain;
}

// A market-rate field: empty means no rate, 0.
int32 RowReader::ReadRate(std::string_view field, std::string& plain, std::string_view& text,
                          double& rate, bool& huge) {
  rate = 0.0;
  text = {};
  if (field.empty()) return Rc0000;
  text = PlainNumber(field, plain);
  const ParsedNumber parsed = ParseNumber(text);
  if (parsed.status == NumberStatus::kNotNumber) return kRateNotNumber;
  huge = parsed.status == NumberStatus::kOutOfRange;
  rate = parsed.value;
  return Rc0000;
}

const RowRequest& RowReader::Read(const CsvRecord& record) {
  RowRequest& row = request_;
  row = empty_;
  if (record.fields.size() < plan_.width) {
    row.code = kFieldsMissing;
    return row;
  }
  // A number beyond a double's range has more digits than the exact path
  // holds, which it tells by its own code.
  const bool exact_only = IsExactFirst(path_);
  row.amount_text = PlainNumber(Value(record, plan_.amount, scratch_[0]), plain_[0]);
  if (path_ == ConversionPath::kExact) {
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
  // Without market-rate columns both rates stay as the empty request has
  // them: none.
  if (!no_rates_) {
    row.code = ReadRate(Value(record, plan_.rate_from, scratch_[1]), plain_[1], row.rate_from_text,
                        row.rate_from, row.rate_from_huge);
    if (row.code == Rc0000) {
      row.code = ReadRate(Value(record, plan_.rate_to, scratch_[2]), plain_[2], row.rate_to_text,
                          row.rate_to, row.rate_to_huge);
    }
    if (row.code != Rc0000) return row;
  }

  if (!text::ReadCurrencyCode(Value(record, plan_.from, scratch_[3]), row.from) ||
      !text::ReadCurrencyCode(Value(record, plan_.to, scratch_[4]), row.to)) {
    row.code = kCodeNotLetters;
    return row;
  }
  // Every pair is the general rule's; the texts are looked at only for another.
  if (form_.rounding != exact::Rounding::kHalfAway &&
      !exact::RuleCovers(form_.rounding, row.from, row.to)) {
    row.code = kRoundingNotForPair;
    return row;
  }
  const DateReading date =
      ReadDate(Value(record, plan_.date, scratch_[5]), form_.date_format, row.date, &row.day_index);
  if (date == DateReading::kRefused) {
    row.code = kDateNotValid;
    return row;
  }
  if (date == DateReading::kToday) {
    if (!has_today_) {
      row.code = Rc03_ZeitFehler;
      return row;
    }
    std::memcpy(row.date, today_, sizeof row.date);
  }
  return row;
}

}  // namespace batch
