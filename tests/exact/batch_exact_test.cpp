// Batch runs on the exact path (--exact) and with both paths side by side
// (--audit): the added columns, the codes of texts the exact arithmetic does
// not hold, and the audit's summary of differing rows by currency pair.
#include <gtest/gtest.h>

#include <string>

#include "batch/batch_run.h"
#include "batch/summary_report.h"
#include "tests/batch/euro_ledger.h"

namespace {

using batch::ConversionPath;
using batchtest::RunLedger;

// All other options keep their defaults, so runs built with this differ in the path alone.
batch::BatchOptions Path(ConversionPath path) {
  batch::BatchOptions options;
  options.path = path;
  return options;
}

class BatchExactTest : public ::testing::Test {
 protected:
  batchtest::SteeringFile file_;
  testsupport::ScopedTimeZone utc_{"UTC"};
};

// Rows off a half convert alike; on a half (1.005 EUR, 34500 EUR in DEM
// = 67476.135 DEM) the exact path rounds away from zero where the doubles
// fall just short of the half.
constexpr char kLedger[] =
    "amount,from,to,date\n"
    "100,DEM,EUR,20011231\n"
    "1000,EUR,ITL,20011231\n"
    "1.005,EUR,EUR,20011231\n"
    "-34500,EUR,DEM,20011231\n";

// round_diff is the exact value minus the rounded one: 100 / 1.95583 = 51.1291881196 rounds to
// 51.13 and leaves -0.0008118804. For -34500 EUR the value -67476.135 goes to -67476.14, away from
// zero, so the difference is positive. ITL amounts are written without decimals.
TEST_F(BatchExactTest, ExactPathFillsTheFourColumns) {
  const auto result = RunLedger(kLedger, Path(ConversionPath::kExact));
  // The message is evaluated only when the assertion fails, which is just when error holds a
  // value.
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  EXPECT_EQ(result.output,
            "amount,from,to,date,converted,round_diff,phase,code\n"
            "100,DEM,EUR,20011231,51.13,-0.0008118804,2,0\n"
            "1000,EUR,ITL,20011231,1936270,0.0000000000,2,0\n"
            "1.005,EUR,EUR,20011231,1.01,-0.0050000000,2,0\n"
            "-34500,EUR,DEM,20011231,-67476.14,0.0050000000,2,0\n");
  EXPECT_TRUE(result.outcome.summary.audit.empty());
}

TEST_F(BatchExactTest, DoublePathIsUnchanged) {
  // Without options RunLedger takes the double path. The double nearest to 1.005 lies slightly
  // below it, so the row gives 1.00 where the exact path gives 1.01.
  const auto result = RunLedger(kLedger);
  ASSERT_FALSE(result.outcome.error);
  EXPECT_NE(result.output.find("1.005,EUR,EUR,20011231,1.00,0.0050000000,2,0\n"), std::string::npos)
      << result.output;
  EXPECT_EQ(batch::SummaryText(result.outcome.summary).find("audit"), std::string::npos);
}

// Texts that are numbers but have too many digits get 704 for an amount and 705 for a rate, and
// keep phase 2. Texts that are no numbers get 701 or 702 and leave the phase empty. A rate of 20
// digits is already refused, although an amount of 28 digits is held. A rate of 0 counts as no
// rate and ends in 463.
TEST_F(BatchExactTest, TextsBeyondTheExactDigitsGetTheirOwnCodes) {
  const auto result = RunLedger(
      "amount,from,to,date,rate_from,rate_to\n"
      "1234567890123456789012345678,EUR,EUR,20011231,,\n"
      "12345678901234567890123456789,EUR,EUR,20011231,,\n"
      "1e400,DEM,EUR,20011231,,\n"
      "1,USD,EUR,20011231,1.2345678901234567891,\n"
      "1,USD,EUR,20011231,1e400,\n"
      "1,EUR,USD,20011231,,x\n"
      "abc,DEM,EUR,20011231,,\n"
      "1,USD,EUR,20011231,0,\n",
      Path(ConversionPath::kExact));
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  EXPECT_EQ(result.output,
            "amount,from,to,date,rate_from,rate_to,converted,round_diff,phase,code\n"
            // 28 digits are held; their hundredths do not fit the text (464).
            "1234567890123456789012345678,EUR,EUR,20011231,,,,0,2,464\n"
            "12345678901234567890123456789,EUR,EUR,20011231,,,,,2,704\n"
            "1e400,DEM,EUR,20011231,,,,,2,704\n"
            "1,USD,EUR,20011231,1.2345678901234567891,,,,2,705\n"
            "1,USD,EUR,20011231,1e400,,,,2,705\n"
            "1,EUR,USD,20011231,,x,,,,702\n"
            "abc,DEM,EUR,20011231,,,,,,701\n"
            "1,USD,EUR,20011231,0,,,0,2,463\n");
  EXPECT_NE(batch::SummaryText(result.outcome.summary).find("failed 704 Batch_AmountTooManyDigits"),
            std::string::npos);
}

// The audit keeps the columns of the double path and adds three for the exact one; phase appears
// once. Of the six rows, abc reaches neither path, which leaves five compared. The first agrees,
// the three on a half differ by one cent, and the 29-digit amount differs because only one side
// has a result, so four differ.
TEST_F(BatchExactTest, AuditShowsBothResultsAndCountsTheDifferences) {
  const auto result = RunLedger(
      "amount,from,to,date\n"
      "100,DEM,EUR,20011231\n"
      "1.005,EUR,EUR,20011231\n"
      "1.015,EUR,EUR,20011231\n"
      "-34500,EUR,DEM,20011231\n"
      "1234567.8901234567890123456789,EUR,DEM,20011231\n"
      "abc,EUR,EUR,20011231\n",
      Path(ConversionPath::kAudit));
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  EXPECT_EQ(result.output,
            "amount,from,to,date,converted,round_diff,phase,code,exact_converted,"
            "exact_round_diff,exact_code\n"
            "100,DEM,EUR,20011231,51.13,-0.0008118804,2,0,51.13,-0.0008118804,0\n"
            "1.005,EUR,EUR,20011231,1.00,0.0050000000,2,0,1.01,-0.0050000000,0\n"
            "1.015,EUR,EUR,20011231,1.01,0.0050000000,2,0,1.02,-0.0050000000,0\n"
            "-34500,EUR,DEM,20011231,-67476.13,-0.0050000000,2,0,-67476.14,0.0050000000,0\n"
            // The double path rounds 29 digits to a double; the exact path refuses them.
            "1234567.8901234567890123456789,EUR,DEM,20011231,2414604.92,-0.0034598398,2,0,,,"
            "704\n"
            // A row that reaches neither conversion has one code for both.
            "abc,EUR,EUR,20011231,,,,701,,,701\n");

  const batch::Summary& summary = result.outcome.summary;
  const std::string text = batch::SummaryText(summary);
  EXPECT_NE(text.find("audit: 5 rows through both paths, 4 differ\n"), std::string::npos) << text;
  EXPECT_NE(text.find("audit EUR -> EUR: 2 rows, 2 differ\n"), std::string::npos) << text;
  EXPECT_NE(text.find("audit EUR -> DEM: 2 rows, 2 differ\n"), std::string::npos) << text;
  // The text report drops pairs without differences, while the JSON below lists each compared
  // pair, so DEM to EUR appears there with differing 0.
  EXPECT_EQ(text.find("audit DEM -> EUR"), std::string::npos) << "no differences, no line";

  const std::string json = batch::SummaryJson(summary);
  EXPECT_NE(json.find("\"audit\": {\"rows\": 5, \"differing\": 4, \"pairs\": ["), std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"from\": \"DEM\", \"to\": \"EUR\", \"rows\": 1, \"differing\": 0}"),
            std::string::npos)
      << json;
}

// The audit section must appear even when no row could be compared, so that a reader can tell an
// audit without comparable rows from a run without an audit.
TEST_F(BatchExactTest, AuditWithoutComparedRowsStillReports) {
  const auto result =
      RunLedger("amount,from,to,date\nabc,EUR,EUR,20011231\n", Path(ConversionPath::kAudit));
  ASSERT_FALSE(result.outcome.error);
  EXPECT_NE(batch::SummaryText(result.outcome.summary)
                .find("audit: 0 rows through both paths, 0 differ\n"),
            std::string::npos);
  EXPECT_NE(batch::SummaryJson(result.outcome.summary)
                .find("\"audit\": {\"rows\": 0, \"differing\": 0, \"pairs\": [\n    ]}"),
            std::string::npos)
      << batch::SummaryJson(result.outcome.summary);
}

// A ledger that already has a column named exact_code would end up with two of that name, so the
// run stops with an error that quotes the column.
TEST_F(BatchExactTest, AuditRefusesAHeaderWithItsColumns) {
  const auto result =
      RunLedger("amount,from,to,exact_code\n1,EUR,EUR,x\n", Path(ConversionPath::kAudit));
  ASSERT_TRUE(result.outcome.error);
  EXPECT_NE(result.outcome.error->message.find("\"exact_code\""), std::string::npos);
  // Without an audit the column is the ledger's own.
  EXPECT_FALSE(RunLedger("amount,from,to,exact_code\n1,EUR,EUR,x\n").outcome.error);
}

// The output must keep the order of the input, and the summary must not depend on which thread
// finishes a chunk first.
TEST_F(BatchExactTest, AuditIsTheSameOnAnyNumberOfThreads) {
  // Many rows on halves in every direction, cut into small chunks.
  std::string ledger = "amount,from,to,date\n";
  // Every amount ends in 05 at the third decimal, a half cent. The source code changes with each
  // row and the target once in 21 rows, except that every third row goes to EUR. Row 100, for
  // example, is 100.005 from code 16 to code 4.
  for (int i = 0; i < 3000; ++i) {
    const char* from = batchtest::kEuroCodes[i % 21];
    const char* to = i % 3 == 0 ? "EUR" : batchtest::kEuroCodes[(i / 21) % 21];
    ledger +=
        std::to_string(i) + "." + std::to_string(i % 10) + "05," + from + "," + to + ",20011231\n";
  }
  const auto single = RunLedger(ledger, Path(ConversionPath::kAudit));
  batch::BatchOptions threaded = Path(ConversionPath::kAudit);
  threaded.jobs = 3;
  // A row takes about 26 bytes, so a chunk of 512 holds around 20 rows and the three threads share
  // well over a hundred chunks.
  threaded.chunk_bytes = 512;
  const auto parallel = RunLedger(ledger, threaded);
  ASSERT_FALSE(single.outcome.error);
  ASSERT_FALSE(parallel.outcome.error);
  EXPECT_EQ(parallel.output, single.output);
  // Comparing the whole JSON covers the counts for each pair as well as the order in which the
  // pairs are listed.
  EXPECT_EQ(batch::SummaryJson(parallel.outcome.summary),
            batch::SummaryJson(single.outcome.summary));
}

}  // namespace
