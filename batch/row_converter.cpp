#include "batch/row_converter.h"

#include <cstring>

#include "batch/column_writer.h"
#include "batch/number_text.h"
#include "batch/row_codes.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"

namespace batch {

RowConverter::RowConverter(const ColumnPlan& plan, const RowFormat& format, SteeringCache& cache,
                           const TodayKey& today)
    : plan_(plan), format_(format), reader_(plan, format.path, today), dates_(cache) {}

void RowConverter::Run(const RowRequest& request, RowResult& row) {
  row.code = request.code;
  if (row.code != Rc0000) return;
  const DateData date = dates_.Find(request.date);
  if (date.code != Rc0000) {
    row.code = date.code;
    return;
  }
  row.phase = date.phase;
  if (format_.path == ConversionPath::kExact) {
    row.code = exact_.Convert(*date.data, request.from, request.amount.parts, request.to,
                              request.rate_from_text, request.rate_to_text, row.amount_value,
                              row.round_diff_value);
    row.as_values = true;
  } else {
    row.code =
        tarvinel::ConvertLoaded(*date.data, request.from, request.amount.value, request.to,
                                request.rate_from, request.rate_to, row.amount, row.round_diff);
  }
  if (format_.path == ConversionPath::kAudit) {
    row.exact_code = exact_.Convert(*date.data, request.from, request.amount.parts, request.to,
                                    request.rate_from_text, request.rate_to_text, row.exact_amount,
                                    row.exact_round_diff);
    row.exact_diff = !IsTextRefusal(row.exact_code);
    row.compared = true;
  }
  row.converted = row.code == Rc0000;
  row.diff = !IsTextRefusal(row.code);
}

void RowConverter::Convert(const CsvRecord& record, std::string& out, Summary& summary) {
  const RowRequest& request = reader_.Read(record);
  RowResult row;
  Run(request, row);

  // The input row as it stands, padded to the header's width.
  out.append(record.raw);
  if (record.fields.size() < plan_.width) {
    out.append(plan_.width - record.fields.size(), format_.delimiter);
  }
  DecimalParts converted;
  DecimalParts diff;
  // The digits the parts of exact values point into, until the totals have them.
  char converted_digits[kDecimalDigitsRoom];
  char diff_digits[kDecimalDigitsRoom];
  {
    ColumnWriter columns(out, format_.delimiter);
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
    if (format_.path == ConversionPath::kAudit) {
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
  }
  out.append(format_.line_end);

  summary.audited = summary.audited || format_.path == ConversionPath::kAudit;
  if (row.compared) {
    AuditCounts& audit = summary.audit[PairKey(request.from, request.to)];
    ++audit.rows;
    if (row.exact_code != row.code || std::strcmp(row.exact_amount, row.amount) != 0) {
      ++audit.differing;
    }
  }

  ++summary.rows_read;
  if (!row.converted) {
    ++summary.failures[row.code];
    return;
  }
  ++summary.rows_converted;
  PairTotals& pair = TotalsOf(PairKey(request.from, request.to));
  ++pair.rows;
  pair.amount.Add(request.amount.parts);
  pair.converted.Add(converted);
  pair.round_diff.Add(diff);
}

PairTotals& RowConverter::TotalsOf(std::uint64_t pair) {
  if (const std::uint32_t* index = pair_index_.Find(pair)) return pair_totals_[*index].second;
  pair_index_.Insert(pair, static_cast<std::uint32_t>(pair_totals_.size()));
  return pair_totals_.emplace_back(pair, PairTotals{}).second;
}

void RowConverter::TakeTotals(Summary& summary) {
  for (const auto& [key, totals] : pair_totals_) summary.pairs[key].Merge(totals);
  pair_index_.Clear();
  pair_totals_.clear();
}

}  // namespace batch
