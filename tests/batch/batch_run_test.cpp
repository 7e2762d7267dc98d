// Whole runs over ledgers in memory: the output rows and their added
// columns, the codes of rows that fail, the errors that stop a run, and
// the same output whatever the number of threads and chunks.
#include "batch/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/summary_report.h"
#include "tests/batch/euro_ledger.h"

namespace {

using batchtest::RunLedger;

// RunBatch called directly gets file_.path() through its options, while the RunLedger calls do not
// name the file. The time zone is set for as long as the fixture lives.
class BatchRunTest : public ::testing::Test {
 protected:
  batchtest::SteeringFile file_;
  testsupport::ScopedTimeZone utc_{"UTC"};
};

// round_diff is the unrounded result less the rounded one: 100 / 1.95583 = 51.1291881196 gives
// 51.13 and -0.0008118804. Between two national currencies the euro amount is first rounded to
// three decimals: 51.129 * 6.55957 = 335.38425453, so 335.38 and 0.00425453. Lira amounts have no
// decimals.
TEST_F(BatchRunTest, RowsKeepTheirColumnsAndGainFour) {
  const auto result = RunLedger(
      "memo,amount,from,to,date\n"
      "\"a, \"\"b\"\"\",100,DEM,EUR,20011231\n"
      "x,1,EUR,DEM,20011231\n"
      "whole units,1000,EUR,ITL,20011231\n"
      "through the euro,100,DEM,FRF,20011231\n");
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  EXPECT_EQ(result.output,
            "memo,amount,from,to,date,converted,round_diff,phase,code\n"
            "\"a, \"\"b\"\"\",100,DEM,EUR,20011231,51.13,-0.0008118804,2,0\n"
            "x,1,EUR,DEM,20011231,1.96,-0.0041700000,2,0\n"
            "whole units,1000,EUR,ITL,20011231,1936270,0.0000000000,2,0\n"
            "through the euro,100,DEM,FRF,20011231,335.38,0.0042545300,2,0\n");
}

// Codes seen here: 701 for an amount that is empty or no number, 702 for a rate that is no number,
// 703 for a row shorter than the header, 463 for a missing market rate and 464 for 1e400, which no
// double can hold. The short row is filled up to the header's six columns before the four new
// ones. The 463 row still carries a round_diff of 0 and phase 2.
TEST_F(BatchRunTest, FailedRowsKeepTheirColumnsAndTheRunGoesOn) {
  const auto result = RunLedger(
      "amount,from,to,date,rate_from,rate_to\n"
      "abc,DEM,EUR,20011231,,\n"
      "100,USD,EUR,20011231,,\n"
      "100,USD,EUR,20011231,x,\n"
      "110,USD,EUR,20011231,1.1,\n"
      "1e400,DEM,EUR,20011231,,\n"
      "100,DEM\n"
      ",DEM,EUR,20011231,,\n");
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  EXPECT_EQ(result.output,
            "amount,from,to,date,rate_from,rate_to,converted,round_diff,phase,code\n"
            "abc,DEM,EUR,20011231,,,,,,701\n"
            "100,USD,EUR,20011231,,,,0,2,463\n"
            "100,USD,EUR,20011231,x,,,,,702\n"
            // 110 / 1.1 is just below 100: the cut-off is a negative zero.
            "110,USD,EUR,20011231,1.1,,100.00,-0.0000000000,2,0\n"
            "1e400,DEM,EUR,20011231,,,,,,464\n"
            "100,DEM,,,,,,,,703\n"
            ",DEM,EUR,20011231,,,,,,701\n");
  const batch::Summary& summary = result.outcome.summary;
  EXPECT_EQ(summary.rows_read, 7u);
  EXPECT_EQ(summary.rows_converted, 1u);
  // The maps are compared whole, so a code that did not occur must be absent rather than present
  // with a count of 0. The counts add up to six, which with the one converted row makes the seven
  // read.
  const std::map<int32, std::uint64_t> failures = {
      {463, 1}, {464, 1}, {701, 2}, {702, 1}, {703, 1}};
  EXPECT_EQ(summary.failures, failures);
}

// A currency without a fixed rate at the row's date and no rate_to is a
// failed row in either engine, never 0.00: BGN joins on 2026-01-01.
TEST_F(BatchRunTest, NoMarketRateIsAFailedRowInBothEngines) {
  for (const batch::ConversionPath path :
       {batch::ConversionPath::kDouble, batch::ConversionPath::kExact}) {
    batch::BatchOptions options;
    options.path = path;
    // A rate of 0 counts as no rate, just like an empty field; with a rate of 2 the same currency
    // converts, 100 * 2 = 200.00.
    const auto result = RunLedger(
        "amount,from,to,date,rate_to\n"
        "100,EUR,BGN,20251231,\n"
        "100,DEM,BGN,20251231,0\n"
        "100,EUR,BGN,20251231,2\n",
        options);
    ASSERT_FALSE(result.outcome.error);
    EXPECT_EQ(result.output,
              "amount,from,to,date,rate_to,converted,round_diff,phase,code\n"
              "100,EUR,BGN,20251231,,,0,2,463\n"
              "100,DEM,BGN,20251231,0,,0,2,463\n"
              "100,EUR,BGN,20251231,2,200.00,0.0000000000,2,0\n");
    // at() throws when the code is absent, so a missing entry fails the test instead of being
    // added with 0.
    EXPECT_EQ(result.outcome.summary.failures.at(463), 2u);
  }
}

// Stays off the BatchRunTest fixture, which sets up a steering file. Here the variable names a
// file that does not exist in a new directory. That does not stop the run: outcome.error stays
// unset and the rows carry the code, with the other three columns blank.
TEST(BatchRunMissingFileTest, EveryRowGetsTheLoadCode) {
  testsupport::TempDir dir;
  testsupport::ScopedEnv env("MIRVA_STEUDAT", (dir.path() / "none.dat").string());
  const auto result = RunLedger("amount,from,to,date\n1,DEM,EUR,20011231\n2,DEM,EUR,20020101\n");
  ASSERT_FALSE(result.outcome.error);
  EXPECT_EQ(result.output,
            "amount,from,to,date,converted,round_diff,phase,code\n"
            "1,DEM,EUR,20011231,,,,489\n"
            "2,DEM,EUR,20020101,,,,489\n");
  EXPECT_EQ(result.outcome.summary.failures.at(489), 2u);
}

TEST_F(BatchRunTest, ControlTotalsPerPair) {
  const auto result = RunLedger(
      "amount,from,to,date\n"
      "100,DEM,EUR,20011231\n"
      "0.01,DEM,EUR,20011231\n"
      "-50.5,DEM,EUR,20011231\n"
      "1,EUR,ITL,20011231\n"
      "oops,DEM,EUR,20011231\n");
  ASSERT_FALSE(result.outcome.error);
  EXPECT_EQ(batch::SummaryText(result.outcome.summary),
            "rows read 5, converted 4, failed 1\n"
            "failed 701 Batch_AmountNotNumber: 1 rows, the amount is empty or not a decimal number "
            "of at most 64 characters; line 6\n"
            "pair DEM -> EUR: 3 rows, amount 49.51, converted 25.32, round_diff -0.0059389620, "
            "converted at once 25.31, rounding difference 0.01\n"
            "pair EUR -> ITL: 1 rows, amount 1, converted 1936, round_diff 0.2700000000, "
            "converted at once 1936, rounding difference 0\n"
            "delimiter ',', engine double, rounding half-away\n");
}

struct FatalCase {
  const char* what;
  std::string input;
  // Counted from 1 with the header included; 0 when the error belongs to no line, as for an empty
  // input.
  int64 line;
  // A part of the expected message, looked up with find.
  const char* message;
};

const FatalCase kFatalCases[] = {
    {"empty input", "", 0, "empty"},
    {"first line empty", "\namount,from,to\n", 1, "first line is empty"},
    {"a required column missing", "amount,from\n1,DEM\n", 1, "no column \"to\""},
    {"a row longer than the header", "amount,from,to\n1,DEM,EUR\n2,DEM,EUR,x\n", 3,
     "the row has 4 fields, the header 3"},
    {"malformed quoting", "amount,from,to\n1,DEM,EUR\n1,\"DEM\"x,EUR\n", 3, "closing quote"},
    {"quote never closed", "amount,from,to\n1,DEM,EUR\n\"1,DEM,EUR\n2,DEM,EUR\n", 3, "not closed"},
};

TEST_F(BatchRunTest, RunStopsAtTheLineItCannotRead) {
  for (const FatalCase& c : kFatalCases) {
    for (unsigned jobs : {1u, 3u}) {
      batch::BatchOptions options;
      options.jobs = jobs;
      // Less than the ten bytes of "1,DEM,EUR" with its line break, so the chunk size falls inside
      // such records and the line numbers must still come out right.
      options.chunk_bytes = 8;
      const auto result = RunLedger(c.input, options);
      ASSERT_TRUE(result.outcome.error) << c.what;
      EXPECT_EQ(result.outcome.error->line, c.line) << c.what;
      EXPECT_NE(result.outcome.error->message.find(c.message), std::string::npos)
          << c.what << ": " << result.outcome.error->message;
    }
  }
}

// The last row has no line break in the input and still gets the header's "\r\n".
TEST_F(BatchRunTest, OutputLinesEndAsTheHeaderDoes) {
  const auto result = RunLedger("amount,from,to,date\r\n1,EUR,EUR,20011231\r\n2,EUR,EUR,20011231");
  ASSERT_FALSE(result.outcome.error);
  EXPECT_EQ(result.output,
            "amount,from,to,date,converted,round_diff,phase,code\r\n"
            "1,EUR,EUR,20011231,1.00,0.0000000000,2,0\r\n"
            "2,EUR,EUR,20011231,2.00,0.0000000000,2,0\r\n");
}

// With no rows to convert, a header without a date column is no error, and a header without a line
// break gets "\n".
TEST_F(BatchRunTest, HeaderAloneGivesTheOutputHeader) {
  for (const char* input : {"amount,from,to\n", "amount,from,to"}) {
    const auto result = RunLedger(input);
    ASSERT_FALSE(result.outcome.error);
    EXPECT_EQ(result.output, "amount,from,to,converted,round_diff,phase,code\n");
    EXPECT_EQ(result.outcome.summary.rows_read, 0u);
  }
}

// If the mark were taken as part of the first name, the column "amount" would not be found. The
// literal is split after the mark because a hex escape takes in all hex digits that follow, and
// the "a" of "amount" is one.
TEST_F(BatchRunTest, ByteOrderMarkIsKept) {
  const auto result = RunLedger(
      "\xEF\xBB\xBF"
      "amount,from,to,date\n1,EUR,EUR,20011231\n");
  ASSERT_FALSE(result.outcome.error) << result.outcome.error->message;
  EXPECT_EQ(result.output,
            "\xEF\xBB\xBF"
            "amount,from,to,date,converted,round_diff,phase,code\n"
            "1,EUR,EUR,20011231,1.00,0.0000000000,2,0\n");
}

// A column is picked by its header name, while a fixed value stands in for a column the ledger
// lacks. The quoted "1;2" stays one field, and "1,5" fails with 701 because a decimal comma is not
// accepted, even when the delimiter is a semicolon.
TEST_F(BatchRunTest, FixedValuesAndAnotherDelimiter) {
  batch::BatchOptions options;
  options.delimiter = ';';
  options.columns.amount.name = "Betrag";
  options.columns.from.fixed = "DEM";
  options.columns.to.fixed = "EUR";
  options.columns.date.fixed = "20011231";
  const auto result = RunLedger("Buchung;Betrag\n\"1;2\";100\n3;1,5\n", options);
  ASSERT_FALSE(result.outcome.error);
  EXPECT_EQ(result.output,
            "Buchung;Betrag;converted;round_diff;phase;code\n"
            "\"1;2\";100;51.13;-0.0008118804;2;0\n"
            "3;1,5;;;;701\n");
}

// The break inside the quotes stays "\r\n" although the lines of this ledger end in "\n".
TEST_F(BatchRunTest, EmbeddedLineBreaksPassThrough) {
  const auto result = RunLedger("memo,amount,from,to,date\n\"two\r\nlines\",1,EUR,EUR,20011231\n");
  ASSERT_FALSE(result.outcome.error);
  EXPECT_EQ(result.output,
            "memo,amount,from,to,date,converted,round_diff,phase,code\n"
            "\"two\r\nlines\",1,EUR,EUR,20011231,1.00,0.0000000000,2,0\n");
}

// A mixed ledger in random date order, with failing rows, quoted memos and
// empty lines.
std::string MixedLedger(int rows) {
  // Seeded anew on each call, so two calls with the same row count give the same ledger within a
  // build.
  std::mt19937 random(99);
  const char* codes[] = {"DEM", "EUR", "ITL", "FRF", "GRD", "BGN", "USD", "", "dem"};
  const char* amounts[] = {"100", "0.01", "-5.125", "1e3", "x", "", "9999999.99"};
  std::string text = "memo,amount,from,to,date,rate_from,rate_to\n";
  for (int i = 0; i < rows; ++i) {
    // Comes before rows 0, 97, 194 and so on, the first right after the header. Empty lines are
    // not rows, so the row counts the tests expect leave them out.
    if (i % 97 == 0) text += "\n";
    // Every fifth memo is quoted and holds the delimiter, a line break and doubled quotes, so its
    // record spans two lines and a chunk border may fall inside it.
    text += i % 5 == 0 ? "\"m, " + std::to_string(i) + "\n\"\"q\"\"\"" : "m" + std::to_string(i);
    text += std::string(",") + amounts[random() % std::size(amounts)];
    text += std::string(",") + codes[random() % std::size(codes)];
    text += std::string(",") + codes[random() % std::size(codes)];
    // Years run from 1998 to 2027, months from 01 to 09 and days from 10 to 19, so the dates are
    // valid and lie on both sides of the changeovers.
    text += "," + std::to_string(1998 + random() % 30) + "0" + std::to_string(1 + random() % 9) +
            "1" + std::to_string(random() % 10);
    text += i % 3 == 0 ? ",1.5,2.5" : ",,";
    text += i % 2 ? "\n" : "\r\n";
  }
  return text;
}

TEST_F(BatchRunTest, ThreadsAndChunksGiveTheSameBytes) {
  const std::string ledger = MixedLedger(3000);
  const auto reference = RunLedger(ledger);
  ASSERT_FALSE(reference.outcome.error) << reference.outcome.error->message;
  const std::string reference_summary = batch::SummaryText(reference.outcome.summary);
  EXPECT_EQ(reference.outcome.summary.rows_read, 3000u);
  // These two bounds make sure that the ledger exercises both converted and failed rows; without
  // them the comparisons below could hold for a ledger with one kind alone.
  EXPECT_GT(reference.outcome.summary.rows_converted, 1000u);
  EXPECT_GT(reference.outcome.summary.rows_failed(), 100u);

  struct Setting {
    unsigned jobs;
    std::size_t chunk_bytes;
    std::size_t piece;
  };
  // From reads of 7 bytes, which cut nearly any field, to one chunk of 1 MiB that takes the whole
  // ledger. All are held against the reference run with the default options.
  for (const Setting s : {Setting{1, 64, 7}, Setting{2, 64, 1000}, Setting{3, 1000, 13},
                          Setting{8, 200, 4096}, Setting{4, 1 << 20, 1 << 20}}) {
    batch::BatchOptions options;
    options.jobs = s.jobs;
    options.chunk_bytes = s.chunk_bytes;
    const auto result = RunLedger(ledger, options, s.piece);
    ASSERT_FALSE(result.outcome.error);
    EXPECT_EQ(result.output, reference.output) << s.jobs << " jobs, chunks of " << s.chunk_bytes;
    EXPECT_EQ(batch::SummaryText(result.outcome.summary), reference_summary);
  }
}

// A row with a field too many halfway through many chunks: at every number
// of threads and every size of the reads (a pipe's pieces or a file's
// blocks), the run stops at its line, having written the rows of the
// chunks before it and the same bytes.
TEST_F(BatchRunTest, ARowHalfwayStopsTheRunAtItsLineOnAnyThreads) {
  const std::string good = MixedLedger(2000);
  std::size_t cut = good.size() / 2;
  // A quoted memo starts its record with a quote and its second line with two, so "\nm" can just
  // be the start of an unquoted record. The 1 steps past the line break.
  cut = good.find("\nm", cut) + 1;  // the start of a record without a quote
  // Counts physical lines, including empty ones and those inside quotes, as the reported line
  // does; the 1 is there because lines count from 1.
  const auto bad_line = static_cast<int64>(std::count(good.begin(), good.begin() + cut, '\n')) + 1;
  // Eight fields against the header's seven. The rows before the cut are those of the good ledger,
  // so its output can serve as the reference.
  const std::string ledger = good.substr(0, cut) + "x,1,DEM,EUR,20011231,,,9\n" + good.substr(cut);
  const auto reference = RunLedger(good);
  ASSERT_FALSE(reference.outcome.error);
  for (const std::size_t piece : {std::size_t{7}, std::size_t{4096}, std::string::npos}) {
    std::string first_written;
    for (const unsigned jobs : {1u, 2u, 8u}) {
      batch::BatchOptions options;
      options.jobs = jobs;
      options.chunk_bytes = 1000;
      const auto result = RunLedger(ledger, options, piece);
      ASSERT_TRUE(result.outcome.error) << jobs << " jobs, pieces of " << piece;
      EXPECT_EQ(result.outcome.error->line, bad_line) << jobs << " jobs, pieces of " << piece;
      EXPECT_EQ(result.outcome.error->message, "the row has 8 fields, the header 7");
      EXPECT_TRUE(result.outcome.summary.pairs.empty());  // totals only of a whole run
      EXPECT_TRUE(reference.output.starts_with(result.output));
      // An empty output would also pass the prefix check above; this asks for a good part of the
      // rows before the bad one.
      EXPECT_GT(result.output.size(), cut / 2);
      // One job comes first in the list, so its output is the measure for the runs with two and
      // eight.
      if (jobs == 1) first_written = result.output;
      EXPECT_EQ(result.output, first_written) << jobs << " jobs, pieces of " << piece;
    }
  }
}

// Counts what the run has read beyond what it has written: the input its
// chunks in flight hold.
class AheadSource : public batch::StringSource {
 public:
  using StringSource::StringSource;
  std::ptrdiff_t Read(char* data, std::size_t size) override {
    const std::ptrdiff_t got = StringSource::Read(data, size);
    // A failed read returns a negative number and must not enter the unsigned total.
    if (got > 0) read_ += static_cast<std::uint64_t>(got);
    most_ahead_ = std::max(most_ahead_, read_ - written_);
    return got;
  }
  // Takes the running total that progress reports, not an increment. It must not exceed what was
  // read, or the unsigned difference in Read would wrap.
  void Written(std::uint64_t bytes) { written_ = bytes; }
  std::uint64_t most_ahead() const { return most_ahead_; }

 private:
  std::uint64_t read_ = 0, written_ = 0, most_ahead_ = 0;
};

// Many threads and records far longer than a chunk: the chunks in flight
// stay within the byte bound (plus a chunk and the reader's block), not
// two records per thread.
TEST_F(BatchRunTest, ChunksInFlightAreBoundedByBytes) {
  // A record is four chunks of 16 KiB long, and the bound holds eight records. Two records for
  // each of the 64 threads would come to 8 MiB, more than the whole ledger of about 6.25 MiB, so a
  // limit by count would not hold anything back.
  constexpr std::size_t kRecord = 64 << 10;
  constexpr std::size_t kBound = 512 << 10;
  std::string ledger = "note,amount,from,to,date\n";
  for (int i = 0; i < 100; ++i) {
    ledger += std::string(kRecord, 'x') + "," + std::to_string(i) + ",DEM,EUR,20011231\n";
  }
  const auto reference = RunLedger(ledger);
  batch::BatchOptions options;
  options.steering_file = file_.path();
  options.jobs = 64;
  options.chunk_bytes = 16 << 10;
  options.max_bytes_in_flight = kBound;
  AheadSource source(ledger);
  options.progress = [&source](std::uint64_t, std::uint64_t bytes) { source.Written(bytes); };
  batch::StringSink sink;
  const batch::BatchOutcome outcome = batch::RunBatch(source, sink, options);
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(sink.bytes(), reference.output);
  // 512 KiB and three records of 64 KiB make 704 KiB, far below the size of the ledger.
  EXPECT_LE(source.most_ahead(), kBound + 3 * kRecord);
  EXPECT_GT(source.most_ahead(), kBound / 2);  // the threads did run ahead

  // A bound below one chunk still converts the whole ledger, a chunk at a time.
  options.max_bytes_in_flight = 1;
  // The progress callback still reports to the first source, so most_ahead of this one would count
  // everything read and is not checked.
  AheadSource one_at_a_time(ledger);
  batch::StringSink all;
  ASSERT_FALSE(batch::RunBatch(one_at_a_time, all, options).error);
  EXPECT_EQ(all.bytes(), reference.output);
}

TEST_F(BatchRunTest, ProgressIsReportedPerChunkUpToTheWholeInput) {
  const std::string ledger = MixedLedger(200);
  for (unsigned jobs : {1u, 2u}) {
    batch::BatchOptions options;
    options.jobs = jobs;
    options.chunk_bytes = 256;
    std::uint64_t last_rows = 0, last_bytes = 0;
    int calls = 0;
    options.progress = [&](std::uint64_t rows, std::uint64_t bytes) {
      // The row count may stand still from one call to the next, but the bytes must grow with
      // each.
      EXPECT_GE(rows, last_rows);
      EXPECT_GT(bytes, last_bytes);
      last_rows = rows;
      last_bytes = bytes;
      ++calls;
    };
    const auto result = RunLedger(ledger, options);
    ASSERT_FALSE(result.outcome.error);
    EXPECT_GT(calls, 10);
    EXPECT_EQ(last_rows, 200u);
    // The bytes cover the whole input, with the header, the empty lines and the line breaks.
    EXPECT_EQ(last_bytes, ledger.size());
  }
}

// Progress comes on the caller's thread, chunk by chunk in input order,
// whichever thread wrote the chunk.
TEST_F(BatchRunTest, ProgressComesOnTheCallersThread) {
  const std::string ledger = MixedLedger(300);
  for (unsigned jobs : {1u, 2u, 8u}) {
    batch::BatchOptions options;
    options.jobs = jobs;
    options.chunk_bytes = 128;
    // Taken on the thread that then calls RunLedger, which is the one the callback must come back
    // on.
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::uint64_t> bytes;
    bool elsewhere = false;
    options.progress = [&](std::uint64_t, std::uint64_t done) {
      elsewhere = elsewhere || std::this_thread::get_id() != caller;
      bytes.push_back(done);
    };
    const auto result = RunLedger(ledger, options);
    ASSERT_FALSE(result.outcome.error);
    EXPECT_FALSE(elsewhere) << jobs << " jobs";
    EXPECT_TRUE(std::is_sorted(bytes.begin(), bytes.end())) << jobs << " jobs";
    // Half the number of 128-byte chunks that would fit, which leaves room for chunks that run on
    // to the end of a record.
    EXPECT_GT(bytes.size(), ledger.size() / 256) << jobs << " jobs";
  }
}

// Hands out its text in small pieces, then fails.
class FailingSource : public batch::ByteSource {
 public:
  FailingSource(std::string text, std::size_t fail_at)
      : text_(std::move(text)), fail_at_(fail_at) {}
  std::ptrdiff_t Read(char* data, std::size_t size) override {
    // -1 reports a failure, where 0 would mean the end of the input. With fail_at_ 0 the very
    // first read fails.
    if (position_ >= fail_at_) return -1;
    // With fail_at_ 120 and a large buffer the reads give 50, 50 and 20 bytes, and the next one
    // fails.
    const std::size_t n =
        text_.copy(data, std::min<std::size_t>({size, 50, fail_at_ - position_}), position_);
    position_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::string error() const override { return "device gone"; }

 private:
  std::string text_;
  std::size_t fail_at_;
  std::size_t position_ = 0;
};

// Takes its first bytes, then fails.
class FailingSink : public batch::ByteSink {
 public:
  explicit FailingSink(std::size_t room) : room_(room) {}
  bool Write(std::string_view bytes) override {
    // A write that does not fit is refused whole, so bytes_ holds complete writes and never
    // exceeds room_. The min keeps the unsigned subtraction from wrapping.
    if (bytes.size() > room_ - std::min(room_, bytes_.size())) return false;
    bytes_.append(bytes);
    return true;
  }
  std::string error() const override { return "disk full"; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::size_t room_;
  std::string bytes_;
};

// A read or write that fails halfway ends the run with its error at every
// number of threads, after the same whole rows: those before it.
TEST_F(BatchRunTest, FailedReadOrWriteEndsTheRunAfterTheRowsBefore) {
  const std::string ledger = MixedLedger(400);
  const auto reference = RunLedger(ledger);
  ASSERT_FALSE(reference.outcome.error);
  struct Case {
    const char* what;
    bool read;  // else the write fails
    // An offset in the input when the read fails, in the output when the write does.
    std::size_t at;
    const char* message;
  };
  const Case cases[] = {
      {"read", true, ledger.size() / 2, "cannot read the input: device gone"},
      {"read at once", true, 0, "cannot read the input: device gone"},
      {"write", false, reference.output.size() / 3, "cannot write the output: disk full"},
      {"write of the header", false, 10, "cannot write the output: disk full"},
  };
  for (const Case& c : cases) {
    std::string first_output;
    for (unsigned jobs : {1u, 2u, 8u}) {
      batch::BatchOptions options;
      options.steering_file = file_.path();
      options.jobs = jobs;
      options.chunk_bytes = 200;
      FailingSource failing_source(ledger, c.at);
      batch::StringSource source(ledger);
      FailingSink failing_sink(c.at);
      batch::StringSink sink;
      // The two operands have unrelated types, so one is cast to the base for the conditional to
      // yield a reference to it; the other then converts by itself.
      batch::ByteSource& input = c.read ? static_cast<batch::ByteSource&>(failing_source) : source;
      batch::ByteSink& output = c.read ? static_cast<batch::ByteSink&>(sink) : failing_sink;
      const batch::BatchOutcome outcome = batch::RunBatch(input, output, options);
      const std::string& written = c.read ? sink.bytes() : failing_sink.bytes();
      ASSERT_TRUE(outcome.error) << c.what << ", " << jobs << " jobs";
      EXPECT_EQ(outcome.error->message, c.message) << c.what << ", " << jobs << " jobs";
      // Neither failure belongs to a line of the ledger, so the line is 0.
      EXPECT_EQ(outcome.error->line, 0) << c.what;
      EXPECT_TRUE(reference.output.starts_with(written)) << c.what << ", " << jobs << " jobs";
      if (jobs == 1) {
        first_output = written;
      } else {
        EXPECT_EQ(written, first_output) << c.what << ", " << jobs << " jobs";
      }
    }
    // Leaves out the cases at 0 and 10, which end before any row can be written.
    if (c.at > 100) {
      EXPECT_GT(first_output.size(), c.at / 4) << c.what;  // the rows before were written
    }
  }
}

// Digits, the point, the minus sign and "e" occur in numbers such as -1.5e3, and quotes and line
// breaks shape the records. The refusal comes even for a ledger that has no rows.
TEST_F(BatchRunTest, DelimitersThatCouldBePartOfAFieldAreRefused) {
  for (const char delimiter : {'"', '\n', '\r', '5', '.', '-', 'e'}) {
    batch::BatchOptions options;
    options.delimiter = delimiter;
    EXPECT_TRUE(RunLedger("amount,from,to\n", options).outcome.error) << delimiter;
  }
}

}  // namespace
