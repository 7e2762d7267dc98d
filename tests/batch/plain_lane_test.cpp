// The lane of plain rows against the general path: ledgers converted in
// chunks by ConvertChunk, where plain rows take the lane, and record by
// record through CsvParser::Next and RowConverter::Convert alone must give
// the same bytes and the same summary, rows the lane leaves to the general
// path included.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "batch/chunk_converter.h"
#include "batch/columns.h"
#include "batch/pair_settlement.h"
#include "batch/row_converter.h"
#include "batch/summary_report.h"
#include "tests/batch/euro_ledger.h"

namespace {

using batch::ConversionPath;

struct LaneCase {
  const char* name;
  std::vector<std::string> header = {"amount", "from", "to", "date"};
  ConversionPath path = ConversionPath::kExact;
  exact::Rounding rounding = exact::Rounding::kHalfAway;
  char delimiter = ',';
  // The output's line end; the ledger's lines end in LF, a few in CRLF.
  const char* line_end = "\n";
  // The codes of most rows, when not those of the euro's currencies.
  std::vector<std::string> codes = {};
  // The years of most dates.
  unsigned first_year = 1999, years = 28;
};

// The fields of a row, some of every kind the readers tell apart.
struct RowMaker {
  std::mt19937_64 random{20260101};
  const std::vector<std::string>& codes;
  unsigned first_year, years;

  template <std::size_t N>
  const char* Pick(const char* const (&choices)[N]) {
    return choices[random() % N];
  }
  bool OneIn(unsigned n) { return random() % n == 0; }

  std::string Code() {
    if (OneIn(12)) {
      static const char* const kOdd[] = {"eur",  "Dem",  "USD", "XXX", "EU",
                                         "EURO", " EUR", "",    "HRK", "BGN"};
      return Pick(kOdd);
    }
    if (!codes.empty()) return codes[random() % codes.size()];
    return OneIn(4) ? "EUR" : batchtest::kEuroCodes[random() % 21];
  }
  std::string Amount() {
    if (OneIn(8)) {
      static const char* const kOdd[] = {"-0.00",
                                         "+5",
                                         "007.50",
                                         ".5",
                                         "5.",
                                         "-.25",
                                         "0",
                                         "-0",
                                         "1e3",
                                         "\"1,5\"",
                                         " 5",
                                         "5 ",
                                         "",
                                         "-",
                                         "abc",
                                         "999999999999999999",
                                         "9999999999999999999",
                                         "123456789.123456789",
                                         "0.000000000000000001",
                                         "1234567890123456.78",
                                         "0.005",
                                         "-500.00",
                                         "(5.00)",
                                         "12.50-"};
      return Pick(kOdd);
    }
    std::string text = OneIn(5) ? "-" : "";
    text += std::to_string(random() % 100000000);
    const unsigned decimals = static_cast<unsigned>(random() % 4);
    if (decimals > 0) {
      text += '.';
      for (unsigned i = 0; i < decimals; ++i) text += static_cast<char>('0' + random() % 10);
    }
    return text;
  }
  std::string Date() {
    if (OneIn(10)) {
      static const char* const kOdd[] = {
          "",         "00000000", "99999999",  "20230230", "2023-01-01", "19981231", "18991231",
          "21000101", "2023010",  "202301011", "20240229", "20230229",   "00010101", "20261231"};
      return Pick(kOdd);
    }
    char text[9];
    std::snprintf(
        text, sizeof text, "%04u%02u%02u", first_year + static_cast<unsigned>(random() % years),
        1 + static_cast<unsigned>(random() % 12), 1 + static_cast<unsigned>(random() % 28));
    return text;
  }
};

// A ledger of the header's columns; rows in other forms now and then: a
// quoted field, an empty line, a missing field.
std::string Ledger(const LaneCase& c, const batch::ColumnPlan& plan, std::size_t rows) {
  RowMaker maker{.codes = c.codes, .first_year = c.first_year, .years = c.years};
  std::string text;
  for (std::size_t r = 0; r < rows; ++r) {
    if (maker.OneIn(50)) {
      text += '\n';
      continue;
    }
    std::vector<std::string> fields(plan.width, "memo");
    fields[plan.amount.field] = maker.Amount();
    fields[plan.from.field] = maker.Code();
    fields[plan.to.field] = maker.Code();
    fields[plan.date.field] = maker.Date();
    if (maker.OneIn(40)) fields[plan.from.field] = "\"" + fields[plan.from.field] + "\"";
    if (maker.OneIn(60)) fields.pop_back();
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (f > 0) text += c.delimiter;
      text += fields[f];
    }
    text += maker.OneIn(30) ? "\r\n" : "\n";
  }
  return text;
}

// Forty codes of no currency, then the euro's.
std::vector<std::string> ManyCodes() {
  std::vector<std::string> codes;
  for (char c = 'A'; c < 'A' + 20; ++c) {
    codes.push_back(std::string("Q") + c + "X");
    codes.push_back(std::string("Z") + c + "Q");
  }
  for (const char* code : batchtest::kEuroCodes) codes.emplace_back(code);
  codes.emplace_back("EUR");
  return codes;
}

class PlainLaneTest : public ::testing::TestWithParam<LaneCase> {
 protected:
  batchtest::SteeringFile file_;
};

TEST_P(PlainLaneTest, GivesWhatTheGeneralPathGives) {
  const LaneCase& c = GetParam();
  batch::ColumnPlan plan;
  ASSERT_FALSE(batch::PlanColumns(c.header, {}, plan));
  batch::RowFormat format;
  format.delimiter = c.delimiter;
  format.line_end = c.line_end;
  format.path = c.path;
  format.ledger.rounding = c.rounding;
  const batch::TodayKey today = std::string("20240115");
  const std::string ledger = Ledger(c, plan, 20000);

  // Through the lane, in chunks cut at line ends; the pairs' sums are kept
  // over some chunks and handed over after others.
  batch::SteeringCache lane_cache(file_.path());
  batch::RowConverter lane_rows(plan, format, lane_cache, today);
  std::string lane_output;
  batch::Summary lane_counts;  // the chunks' counts; the pairs' totals and audit counts apart
  batch::ConverterTotals lane_totals;
  std::size_t start = 0;
  std::int64_t line = 1;
  for (int chunk = 0; start < ledger.size(); ++chunk) {
    std::size_t end = std::min(ledger.size(), start + 30000);
    end = ledger.find('\n', end);
    end = end == std::string::npos ? ledger.size() : end + 1;
    const std::string_view piece(ledger.data() + start, end - start);
    batch::ChunkResult result;
    lane_rows.StartChunk(end);
    batch::ConvertChunk(piece, line, plan.width, c.delimiter, lane_rows, result);
    ASSERT_FALSE(result.error) << result.error->message;
    lane_output += result.output;
    lane_counts.Merge(result.summary);
    if (chunk % 3 == 1) lane_rows.TakeTotals(lane_totals);
    for (const char ch : piece) line += ch == '\n' ? 1 : 0;
    start = end;
  }
  lane_rows.TakeTotals(lane_totals);
  // The totals go into a summary of their own, the counts onto them.
  batch::Summary lane_summary;
  lane_totals.MoveInto(lane_summary);
  lane_summary.Merge(lane_counts);

  // Record by record on the general path.
  batch::SteeringCache general_cache(file_.path());
  batch::RowConverter general_rows(plan, format, general_cache, today);
  std::string general_output;
  batch::Summary general_counts;
  batch::CsvParser parser(ledger, c.delimiter, 1);
  batch::CsvRecord record;
  while (parser.Next(record)) {
    general_rows.Convert(record, general_output, general_counts);
  }
  ASSERT_FALSE(parser.error());
  batch::ConverterTotals general_totals;
  general_rows.TakeTotals(general_totals);
  batch::Summary general_summary;
  general_totals.MoveInto(general_summary);
  general_summary.Merge(general_counts);

  EXPECT_EQ(lane_rows.plain_lane(),
            c.path == ConversionPath::kExact || c.path == ConversionPath::kDouble);
  EXPECT_GT(lane_summary.rows_converted, 1000u);
  EXPECT_EQ(lane_output, general_output);
  batch::SettleTotals(lane_summary, c.rounding);
  batch::SettleTotals(general_summary, c.rounding);
  EXPECT_EQ(batch::SummaryText(lane_summary), batch::SummaryText(general_summary));
}

INSTANTIATE_TEST_SUITE_P(
    Ledgers, PlainLaneTest,
    ::testing::Values(LaneCase{.name = "Exact"},
                      LaneCase{.name = "Double", .path = ConversionPath::kDouble},
                      LaneCase{.name = "PaymentsRounding",
                               .rounding = exact::Rounding::kBgPayments,
                               .codes = {"BGN", "EUR"},
                               .first_year = 2026,
                               .years = 1},
                      LaneCase{.name = "OtherOrderAndDelimiter",
                               .header = {"memo", "date", "to", "note", "amount", "from"},
                               .delimiter = ';',
                               .line_end = "\r\n"},
                      LaneCase{.name = "DoubleOtherOrder",
                               .header = {"date", "from", "amount", "to", "memo"},
                               .path = ConversionPath::kDouble},
                      // More codes than the lane tells apart: the rows of the last ones
                      // met take the general path.
                      LaneCase{.name = "MoreCodesThanTheLaneKeeps", .codes = ManyCodes()},
                      // An audit takes the general path alone.
                      LaneCase{.name = "Audit", .path = ConversionPath::kAuditExact}),
    [](const ::testing::TestParamInfo<LaneCase>& info) { return std::string(info.param.name); });

}  // namespace
