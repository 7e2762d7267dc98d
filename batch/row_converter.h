// The conversion of one ledger row: its request read from the fields, the
// conversion on the arithmetic the run chose, and the output row with the
// four added columns (seven for an audit).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "batch/columns.h"
#include "batch/csv_reader.h"
#include "batch/exact_row.h"
#include "batch/key_table.h"
#include "batch/plain_lane.h"
#include "batch/row_request.h"
#include "batch/row_result.h"
#include "batch/steering_cache.h"
#include "batch/summary.h"
#include "tarvinel/conversion.h"

namespace batch {

// The output row's layout.
struct RowFormat {
  char delimiter = ',';
  std::string line_end = "\n";
  // Which arithmetic fills the added columns; an audit adds the other's.
  ConversionPath path = ConversionPath::kDouble;
  // Numbers, dates and rounding of the ledger.
  LedgerForm ledger;
};

// Converts the rows of one thread; not shared between threads.
class RowConverter {
 public:
  RowConverter(const ColumnPlan& plan, const RowFormat& format, SteeringCache& cache,
               const TodayKey& today);

  // Appends the record's output row to out and counts it in summary. The
  // record has at most plan.width fields; a shorter one is padded with
  // empty fields and fails with kFieldsMissing. The control totals and
  // audit counts of the pairs are kept aside, over all the chunks the
  // converter takes, until TakeTotals.
  // A failed row is also appended to errors, when given, as a CSV row:
  // line, code, message, then the record's fields.
  void Convert(const CsvRecord& record, std::string& out, Summary& summary,
               std::string* errors = nullptr);

  // The rows to come are those of the chunk at place in the input (a
  // number that grows with it; a converter takes its chunks in input
  // order). It tells which of the converters met a pair's first row at
  // fixed rates.
  void StartChunk(std::uint64_t place) { place_ = place; }
  // Adds the control totals and audit counts of the rows converted since
  // the last call to totals, and starts afresh. Per chunk it would cost more than many of
  // its rows: a ledger's chunk meets most of its pairs.
  void TakeTotals(ConverterTotals& totals);

  // Whether the run's rows may take ConvertPlainRows: amounts of plain
  // numbers, dates of the default format, no market rates, one engine.
  bool plain_lane() const { return plain_lane_; }
  // Converts the plain records at the parser's position, one after the
  // other, to the bytes and counts Convert gives them, until a record that
  // is not plain (false, left to the parser's Next) or one the lane leaves
  // to Convert: true, the record consumed and written to declined.
  bool ConvertPlainRows(CsvParser& parser, std::string& out, Summary& summary, CsvRecord& declined);

 private:
  // Inline in Convert, its one caller: the call costs more than it saves.
  [[gnu::always_inline]] inline void Run(const RowRequest& request, RowResult& result);
  // The rest of Convert for a row converted on words (never audited, never
  // failed): its columns, the summary's counts and the pair's totals.
  [[gnu::always_inline]] inline void ConvertedOnWords(const RowRequest& request,
                                                      const RowResult& row, std::string& out,
                                                      Summary& summary, int64 line);
  // The double path of a run on doubles alone: the results as numbers.
  int32 ConvertDouble(const RowRequest& request, const tarvinel::PairRates& pair, RowResult& row);
  void AppendErrorRow(const CsvRecord& record, int32 code, std::string& errors) const;
  // Names the currencies a row of code 463 lacks a market rate of.
  void NoteMissingRates(const RowRequest& request, const RowResult& row, int64 line,
                        Summary& summary);
  // The place of a pair's totals in pair_totals_, made on first use.
  std::uint32_t TotalsIndexOf(std::uint64_t pair) {
    const std::uint32_t* index = pair_index_.Find(pair);
    return index != nullptr ? *index : NewTotals(pair);
  }
  std::uint32_t NewTotals(std::uint64_t pair);
  // The data of the pair's first row at fixed rates, unless it has one:
  // the rows come in input order.
  void NoteFixedData(std::uint32_t index, const tarvinel::LoadedData* data) {
    KeptTotals& kept = pair_totals_[index];
    if (kept.totals.fixed_data != nullptr) return;
    kept.totals.fixed_data = data;
    kept.fixed_place = place_;
  }

  // The lane of plain rows (plain_rows.cpp): a row's output written at out,
  // its end returned, or nullptr (nothing counted) for Convert to take it.
  [[gnu::always_inline]] inline char* ConvertPlainRow(const PlainRow& row, char* out);
  // The lane's entry of a pair on data, made ready: 1 + its index.
  std::uint16_t NewLanePair(const tarvinel::LoadedData& data, const char* from, const char* to);
  // Counts a row of the amount value x 10^-scale in the pair's sums.
  [[gnu::always_inline]] inline void AddToLane(LanePair& pair, const tarvinel::LoadedData* data,
                                               int64 value, int32 scale,
                                               const exact::WordResult& words);
  void StartLanePair(LanePair& pair, const tarvinel::LoadedData* data, int32 scale);
  // Adds the lane pair's sums to its PairTotals and zeroes them.
  void HandOver(LanePair& pair);

  const ColumnPlan& plan_;
  const RowFormat& format_;
  RowReader reader_;
  DateLookup dates_;
  ExactRowConverter exact_;
  // The totals kept aside, by pair: a flat index into a vector.
  struct KeptTotals {
    std::uint64_t pair = 0;
    PairTotals totals;
    AuditCounts audit;
    std::uint64_t fixed_place = 0;  // of the chunk that set totals.fixed_data
  };
  KeyTable<std::uint32_t> pair_index_;
  std::vector<KeptTotals> pair_totals_;
  std::uint64_t place_ = 0;  // of the chunk being converted
  // The pairs the double path classified, by rate table and pair.
  const tarvinel::PairRates& DoublePairOf(const tarvinel::LoadedData& data, std::uint64_t pair,
                                          const char* from, const char* to);
  struct DoublePair {
    const tarvinel::LoadedData* data;
    std::uint64_t pair = 0;
    tarvinel::PairRates rates;
  };
  KeyTable<std::uint32_t> double_pair_index_;
  std::vector<DoublePair> double_pairs_;
  tarvinel::PairRates unkept_pair_;
  bool plain_lane_ = false;
  PlainLane lane_;
  // The run's line end for the lane, which takes one of one or two bytes.
  char lane_line_end_[2] = {};
  std::size_t lane_line_end_size_ = 0;
};

}  // namespace batch
