#include "batch/row_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "batch/column_writer.h"
#include "batch/number_text.h"
#include "exact/exact_conversion.h"
#include "exact/exact_rates.h"
#include "rdmirva/return_codes.h"
#include "rdmirva/row_codes.h"
#include "tarvinel/conversion.h"
#include "tarvinel/selection.h"

namespace batch {

RowConverter::RowConverter(const ColumnPlan& plan, const RowFormat& format, SteeringCache& cache,
                           const TodayKey& today)
    : plan_(plan),
      format_(format),
      reader_(plan, format.path, today, format.ledger),
      dates_(cache),
      exact_(format.ledger.rounding) {
  auto field = [](const RowInput& input) { return input.field != RowInput::kFixed; };
  auto absent = [](const RowInput& input) {
    return input.field == RowInput::kFixed && input.fixed.empty();
  };
  plain_lane_ = (format.path == ConversionPath::kExact || format.path == ConversionPath::kDouble) &&
                field(plan.amount) && field(plan.from) && field(plan.to) && field(plan.date) &&
                absent(plan.rate_from) && absent(plan.rate_to) &&
                plan.width <= PlainRow::kMaxFields && format.ledger.decimal == '.' &&
                format.ledger.thousands.empty() &&
                format.ledger.date_format == kDefaultDateFormat && !format.line_end.empty() &&
                format.line_end.size() <= sizeof lane_line_end_;
  if (plain_lane_) {
    lane_line_end_size_ = format.line_end.size();
    std::copy(format.line_end.begin(), format.line_end.end(), lane_line_end_);
  }
}

namespace {

using tarvinel::UsesSourceMarketRate;
using tarvinel::UsesTargetMarketRate;

bool Unusable(double rate, bool huge, bool exact) { return rate < 0.0 || (huge && !exact); }

// 2^53 as text (kDoubleUnits).
constexpr std::string_view kDoubleUnitsText = "9007199254740992";

// Whether an amount text of the double path ("-123e-2", "99000") counts
// 2^53 units or more.
bool BeyondDoubleUnits(const char* amount) {
  std::string_view digits(amount);
  if (digits.starts_with('-')) digits.remove_prefix(1);
  digits = digits.substr(0, digits.find('e'));
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  return digits.size() > kDoubleUnitsText.size() ||
         (digits.size() == kDoubleUnitsText.size() && digits >= kDoubleUnitsText);
}

}  // namespace

void RowConverter::NoteMissingRates(const RowRequest& request, const RowResult& row, int64 line,
                                    Summary& summary) {
  if (row.data == nullptr) return;
  const int16 selection = exact::SelectionOf(exact_.RatesOf(*row.data), request.from, request.to);
  const std::string date = std::string(request.date, 4) + '-' + std::string(request.date + 4, 2) +
                           '-' + std::string(request.date + 6, 2);
  auto note = [&](const CodeText& code, bool source) {
    summary.MissRate({std::string(code, strnlen(code, sizeof code)), date, source, line});
  };
  if (UsesSourceMarketRate(selection) && request.rate_from == 0.0 && !request.rate_from_huge) {
    note(request.from, true);
  }
  if (UsesTargetMarketRate(selection) && request.rate_to == 0.0 && !request.rate_to_huge) {
    note(request.to, false);
  }
}

void RowConverter::AppendErrorRow(const CsvRecord& record, int32 code, std::string& errors) const {
  const char d = format_.delimiter;
  errors += std::to_string(record.line);
  errors += d;
  errors += std::to_string(code);
  errors += d;
  errors += '"';
  for (const char* c = RowCodeMeaning(code); *c != '\0'; ++c) {
    if (*c == '"') errors += '"';
    errors += *c;
  }
  errors += '"';
  errors += d;
  errors.append(record.raw);
  errors.append(format_.line_end);
}

int32 RowConverter::ConvertDouble(const RowRequest& request, const tarvinel::PairRates& pair,
                                  RowResult& row) {
  // An amount beyond a double's range is not one for the double path.
  if (request.amount.status == NumberStatus::kOutOfRange) return Rc02_NichtDarstellbar;
  // The numbers of TARVINEL's texts, written and totalled as the exact
  // path's words are; the texts themselves only for a result too long for
  // a word, and the "0" of a failed conversion.
  tarvinel::ConvertedUnits units;
  int32 code =
      tarvinel::ConvertUnits(pair, request.amount.value, request.rate_from, request.rate_to, units);
  if (code == Rc0000 && !units.small &&
      !tarvinel::WriteOutputTexts(units, row.amount, row.round_diff)) {
    code = Rc02_NichtDarstellbar;
  }
  if (code != Rc0000) {
    std::memcpy(row.round_diff, "0", 2);
    return code;
  }
  if (units.small) {
    row.on_words = true;
    row.words = WordsOf(units);
  }
  // 2^53 units or more of the amount or the result may have lost the last one.
  row.beyond_double =
      AmountBeyondDouble(request.amount.value, pair) ||
      (units.small ? units.amount >= kDoubleUnitsWord : BeyondDoubleUnits(row.amount));
  return Rc0000;
}

const tarvinel::PairRates& RowConverter::DoublePairOf(const tarvinel::LoadedData& data,
                                                      std::uint64_t pair, const char* from,
                                                      const char* to) {
  // A run meets a few rate tables and some hundred pairs: kept by a key
  // of both, checked against the entry, so that a key two of them share
  // only costs the classification.
  constexpr std::size_t kMaxKept = std::size_t{1} << 14;
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&data));
  const std::uint64_t key = pair ^ (address * 0x9E3779B97F4A7C15u);
  if (const std::uint32_t* index = double_pair_index_.Find(key)) {
    const DoublePair& kept = double_pairs_[*index];
    if (kept.data == &data && kept.pair == pair) return kept.rates;
  } else if (double_pairs_.size() < kMaxKept) {
    double_pair_index_.Insert(key, static_cast<std::uint32_t>(double_pairs_.size()));
    return double_pairs_
        .emplace_back(DoublePair{&data, pair, tarvinel::ClassifyPair(data.rates, from, to)})
        .rates;
  }
  unkept_pair_ = tarvinel::ClassifyPair(data.rates, from, to);
  return unkept_pair_;
}

void RowConverter::Run(const RowRequest& request, RowResult& row) {
  row.pair = PairKey(request.from, request.to);
  if (format_.path != ConversionPath::kExact) row.ClearTexts();
  row.code = request.code;
  if (row.code != Rc0000) return;
  const DateData date = dates_.Find(request.date, request.day_index);
  if (date.code != Rc0000) {
    row.code = date.code;
    return;
  }
  row.phase = date.phase;
  row.data = date.data;
  const bool exact_first = IsExactFirst(format_.path);
  // A run on doubles alone classifies the pair as TARVINEL does, the same
  // selection as the exact plan's (both read the codes and rates of one
  // RateView); the other runs take the exact plan.
  const bool double_alone = format_.path == ConversionPath::kDouble;
  const tarvinel::PairRates pair =
      double_alone ? DoublePairOf(*date.data, row.pair, request.from, request.to)
                   : tarvinel::PairRates{};
  const exact::ConversionPlan* const plan =
      double_alone ? nullptr : &exact_.PlanOf(*date.data, row.pair, request.from, request.to);
  const int16 selection = double_alone ? pair.selection : plan->selection;
  if ((UsesSourceMarketRate(selection) &&
       Unusable(request.rate_from, request.rate_from_huge, exact_first)) ||
      (UsesTargetMarketRate(selection) &&
       Unusable(request.rate_to, request.rate_to_huge, exact_first))) {
    row.code = kRateNotUsable;
    return;
  }
  row.fixed_rates = double_alone
                        ? !UsesSourceMarketRate(selection) && !UsesTargetMarketRate(selection)
                        : plan->fixed_rates;
  auto convert_exact = [&](char(&amount)[tarvinel::kOutputTextSize],
                           char(&round_diff)[tarvinel::kOutputTextSize]) {
    return exact_.Convert(*date.data, request.from, request.amount.parts, request.to,
                          request.rate_from_text, request.rate_to_text, amount, round_diff);
  };
  auto convert_double = [&](char(&amount)[tarvinel::kOutputTextSize],
                            char(&round_diff)[tarvinel::kOutputTextSize]) {
    // An amount beyond a double's range is not one for the double path.
    if (request.amount.status == NumberStatus::kOutOfRange) return int32{Rc02_NichtDarstellbar};
    const int32 code =
        tarvinel::ConvertLoaded(*date.data, request.from, request.amount.value, request.to,
                                request.rate_from, request.rate_to, amount, round_diff);
    if (code == Rc0000) {
      // The amount in the source's minor units: hundredths unless the
      // table gives the currency none.
      const exact::ExactRates& rates = exact_.RatesOf(*date.data);
      const int16 source = rates.Find(request.from);
      const double units =
          std::fabs(request.amount.value) * (source >= 0 && rates.WholeUnits(source) ? 1.0 : 100.0);
      row.beyond_double = units >= kDoubleUnits || BeyondDoubleUnits(amount);
    }
    return code;
  };
  if (double_alone) {
    row.code = ConvertDouble(request, pair, row);
  } else if (format_.path == ConversionPath::kExact) {
    // The exact results alone stay numbers, written without a text between:
    // words where they hold the row, else decimals.
    if (exact_.ConvertOnWords(*plan, request.amount.parts, request.rate_from_text,
                              request.rate_to_text, row.words)) {
      row.code = Rc0000;
      row.on_words = true;
    } else {
      row.code = exact_.Convert(*date.data, request.from, request.amount.parts, request.to,
                                request.rate_from_text, request.rate_to_text, row.amount_value,
                                row.round_diff_value);
      row.as_values = true;
    }
  } else {
    row.code = exact_first ? convert_exact(row.amount, row.round_diff)
                           : convert_double(row.amount, row.round_diff);
  }
  if (IsAudit(format_.path)) {
    row.exact_code = exact_first ? convert_double(row.exact_amount, row.exact_round_diff)
                                 : convert_exact(row.exact_amount, row.exact_round_diff);
    row.exact_diff = !IsTextRefusal(row.exact_code);
    row.compared = true;
  }
  row.converted = row.code == Rc0000;
  row.diff = !IsTextRefusal(row.code);
}

std::uint32_t RowConverter::NewTotals(std::uint64_t pair) {
  const auto index = static_cast<std::uint32_t>(pair_totals_.size());
  pair_index_.Insert(pair, index);
  pair_totals_.emplace_back().pair = pair;
  return index;
}

void RowConverter::ConvertedOnWords(const RowRequest& request, const RowResult& row,
                                    std::string& out, Summary& summary, int64 line) {
  // The added columns and the line end in one piece behind the input row.
  {
    ColumnWriter columns(out, format_.delimiter, format_.ledger.decimal);
    columns.Words(row.words);
    columns.Character(row.phase);
    columns.Code(row.code);
    columns.LineEnd(format_.line_end);
  }
  ++summary.rows_read;
  if (row.beyond_double) summary.BeyondDouble(line);
  ++summary.rows_converted;
  const std::uint32_t index = TotalsIndexOf(row.pair);
  PairTotals& pair = pair_totals_[index].totals;
  ++pair.rows;
  pair.amount.Add(request.amount.parts);
  const exact::WordResult& words = row.words;
  const auto converted_units =
      words.negative ? -static_cast<int64>(words.rounded) : static_cast<int64>(words.rounded);
  pair.converted.AddUnits(converted_units, words.decimals);
  pair.round_diff.AddUnits(
      words.diff_negative ? -static_cast<int64>(words.diff) : static_cast<int64>(words.diff),
      exact::kKeptDecimals);
  if (row.fixed_rates) {
    ++pair.fixed_rows;
    pair.fixed_amount.Add(request.amount.parts);
    pair.fixed_converted.AddUnits(converted_units, words.decimals);
    NoteFixedData(index, row.data);
  }
}

void RowConverter::Convert(const CsvRecord& record, std::string& out, Summary& summary,
                           std::string* errors) {
  if (record.fields.empty()) {
    // An empty line stays, so that the lines of input and output match.
    out.append(record.line_end);
    return;
  }
  const RowRequest& request = reader_.Read(record);
  RowResult row;
  Run(request, row);

  // The input row as it stands, padded to the header's width.
  out.append(record.raw);
  if (record.fields.size() < plan_.width) {
    out.append(plan_.width - record.fields.size(), format_.delimiter);
  }
  if (row.on_words) {
    // Most rows: converted on words, neither audited nor failed.
    ConvertedOnWords(request, row, out, summary, record.line);
    return;
  }
  DecimalParts converted;
  DecimalParts diff;
  // The digits the parts of exact values point into, until the totals have them.
  char converted_digits[kDecimalDigitsRoom];
  char diff_digits[kDecimalDigitsRoom];
  {
    ColumnWriter columns(out, format_.delimiter, format_.ledger.decimal);
    if (!row.converted) {
      columns.Empty();
    } else if (row.as_values) {
      columns.Conversion(row.amount_value, converted_digits, converted);
    } else {
      columns.Conversion(row.amount, converted);
    }
    if (!row.diff) {
      columns.Empty();
    } else if (row.as_values) {
      columns.Conversion(row.round_diff_value, diff_digits, diff);
    } else {
      columns.Conversion(row.round_diff, diff);
    }
    columns.Character(row.phase);
    columns.Code(row.code);
    if (IsAudit(format_.path)) {
      // A row that never reached the conversions has the same code on both paths.
      DecimalParts parts;
      if (row.compared && row.exact_code == Rc0000) {
        columns.Conversion(row.exact_amount, parts);
      } else {
        columns.Empty();
      }
      if (row.compared && row.exact_diff) {
        columns.Conversion(row.exact_round_diff, parts);
      } else {
        columns.Empty();
      }
      columns.Code(row.compared ? row.exact_code : row.code);
    }
    columns.LineEnd(format_.line_end);
  }

  if (IsAudit(format_.path)) summary.audited = true;
  if (row.compared) {
    AuditCounts& audit = pair_totals_[TotalsIndexOf(row.pair)].audit;
    ++audit.rows;
    if (row.exact_code != row.code || std::strcmp(row.exact_amount, row.amount) != 0) {
      ++audit.differing;
    }
  }

  ++summary.rows_read;
  if (row.beyond_double) summary.BeyondDouble(record.line);
  if (!row.converted) {
    summary.Fail(row.code, record.line);
    if (row.code == Rc02_MarktKursNull) NoteMissingRates(request, row, record.line, summary);
    if (errors != nullptr) AppendErrorRow(record, row.code, *errors);
    return;
  }
  ++summary.rows_converted;
  const std::uint32_t index = TotalsIndexOf(row.pair);
  PairTotals& pair = pair_totals_[index].totals;
  ++pair.rows;
  pair.amount.Add(request.amount.parts);
  pair.converted.Add(converted);
  pair.round_diff.Add(diff);
  if (row.fixed_rates) {
    ++pair.fixed_rows;
    pair.fixed_amount.Add(request.amount.parts);
    pair.fixed_converted.Add(converted);
    NoteFixedData(index, row.data);
  }
}

void RowConverter::TakeTotals(ConverterTotals& totals) {
  for (const std::uint32_t index : lane_.active) {
    LanePair& pair = lane_[index];
    HandOver(pair);
    pair.active = false;
  }
  lane_.active.clear();
  // The pairs keep their places and the decimals of their totals for the
  // rows to come, which the run's totals have anyway; those without rows
  // since the last call have nothing to hand on.
  for (KeptTotals& kept : pair_totals_) {
    if (kept.totals.rows != 0) totals.Add(kept.pair, kept.totals, kept.fixed_place);
    if (kept.audit.rows != 0) totals.AddAudit(kept.pair, kept.audit);
    kept.totals.Zero();
    kept.audit = AuditCounts{};
  }
}

}  // namespace batch
