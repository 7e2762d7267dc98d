// The batch command run as a child process on the bundled euro data:
// transcripts of typical and failing runs compared with the files in
// tests/batch/golden (SELVARAN_UPDATE_GOLDEN=1 rewrites them), and the
// files a run leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/golden.h"
#include "tests/cli/run_tool.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;

// The ledgers the cases read, by file name.
struct Ledger {
  // Also how the cases reach the ledger: "crlf.csv" is read as "$TMP/crlf.csv".
  const char* name;
  const char* text;
};

// The names must differ, since the ledgers share one directory and FailedRunLeavesNoOutput counts
// its files against the size of this array. In ledger.csv the third record holds a line break
// inside quotes, so the file has four rows on five lines after its header.
const Ledger kLedgers[] = {
    {"ledger.csv",
     "id,memo,amount,from,to,date\n"
     "1,\"rent, March\",100,DEM,EUR,20011231\n"
     "2,\"said \"\"hi\"\"\",1000,EUR,ITL,20011231\n"
     "3,\"two\nlines\",100,DEM,FRF,20011231\n"
     "4,,-0.01,ATS,EUR,20011231\n"},
    {"failing.csv",
     "amount,from,to,date,rate_from\n"
     "100,DEM,EUR,20011231,\n"
     "\"12,50\",DEM,EUR,20011231,\n"
     "100,USD,EUR,20011231,\n"
     "110,USD,EUR,20011231,1.1\n"
     "100,BGN,EUR,20251231,\n"
     "100,DEM\n"},
    {"malformed.csv", "amount,from,to\n1,DEM,EUR\n2,\"DEM\"x,EUR\n"},
    {"no_to_column.csv", "amount,from,date\n1,DEM,20011231\n"},
    {"semicolons.csv", "Buchung;Betrag\r\n\"A;1\";100\r\nB;1,5\r\n"},
    {"crlf.csv", "amount,from,to,date\r\n1,EUR,DEM,20011231\r\n"},
    // Rows at and past 2^53 hundredths, where a double misses units.
    {"beyond.csv",
     "amount;from;to;date\n"
     "1;EUR;EUR;20011231\n"
     "123456789012345.67;EUR;EUR;20011231\n"
     "90071992547409.91;EUR;EUR;20011231\n"
     "90071992547409.92;EUR;EUR;20011231\n"
     "-123456789012345.67;EUR;ITL;20011231\n"},
};

// The name serves twice, as the golden file's stem and as the test's name in GoogleTest, so it
// must be unique and hold just letters, digits and underscores.
struct GoldenCase {
  const char* name;               // the golden file
  std::vector<std::string> args;  // "$DATA" is the bundled file, "$TMP" the test's directory
  const char* file = nullptr;     // a file the run writes, shown after the transcript
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoldenCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const GoldenCase& test, std::ostream* out) { *out << test.name; }

// The first path after the options is the input, the second the output; with no second path the
// rows go to standard output and so into the transcript. In batch_bad_date the date has the right
// eight digits but names 30 February.
const GoldenCase kCases[] = {
    {"batch_ledger", {"batch", "--data", "$DATA", "$TMP/ledger.csv"}},
    {"batch_failing_rows", {"batch", "--data", "$DATA", "$TMP/failing.csv"}},
    {"batch_crlf", {"batch", "--data", "$DATA", "$TMP/crlf.csv"}},
    {"batch_fixed_values",
     {"batch", "--data", "$DATA", "--delimiter", ";", "--amount-column", "Betrag", "--from", "DEM",
      "--to", "EUR", "--date", "20011231", "$TMP/semicolons.csv"}},
    {"batch_output_file",
     {"batch", "--data", "$DATA", "--jobs", "2", "$TMP/ledger.csv", "$TMP/out.csv"},
     "out.csv"},
    {"batch_summary_json",
     {"batch", "--data", "$DATA", "--summary", "$TMP/summary.json", "$TMP/failing.csv",
      "$TMP/out.csv"},
     "summary.json"},
    // The double arithmetic flags rows beyond its units; the exact one is right.
    {"batch_beyond_double",
     {"batch", "--data", "$DATA", "--double", "--summary", "$TMP/summary.json", "$TMP/beyond.csv"},
     "summary.json"},
    {"batch_beyond_exact",
     {"batch", "--data", "$DATA", "--summary", "$TMP/summary.json", "$TMP/beyond.csv"},
     "summary.json"},
    {"batch_malformed", {"batch", "--data", "$DATA", "$TMP/malformed.csv", "$TMP/out.csv"}},
    {"batch_missing_column", {"batch", "--data", "$DATA", "$TMP/no_to_column.csv"}},
    {"batch_named_column_missing",
     {"batch", "--data", "$DATA", "--date-column", "booked", "$TMP/ledger.csv"}},
    {"batch_missing_input", {"batch", "--data", "$DATA", "$TMP/none.csv"}},
    {"batch_missing_data", {"batch", "--data", "$TMP/NONE.DAT", "$TMP/ledger.csv"}},
    {"batch_bad_code", {"batch", "--data", "$DATA", "--from", "dem", "$TMP/ledger.csv"}},
    {"batch_bad_date", {"batch", "--data", "$DATA", "--date", "20010230", "$TMP/ledger.csv"}},
    {"batch_bad_delimiter", {"batch", "--data", "$DATA", "--delimiter", ".", "$TMP/ledger.csv"}},
    {"batch_zero_jobs", {"batch", "--data", "$DATA", "--jobs", "0", "$TMP/ledger.csv"}},
    {"batch_fixed_and_column",
     {"batch", "--data", "$DATA", "--from", "DEM", "--from-column", "x", "$TMP/ledger.csv"}},
};

// Binary mode keeps "\r\n" as it is on any platform. A file that cannot be opened reads as an
// empty string, so callers that must tell missing from empty check for the file themselves.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Either rewrites the golden file and returns without comparing, or compares. The ASSERT leaves
// just this function, not the test that called it, so a caller with more steps after it would go
// on.
void ExpectBatchGolden(const std::string& name, const std::string& actual) {
  const fs::path path = clitest::SourceDir() / "tests" / "batch" / "golden" / (name + ".txt");
  const char* update = std::getenv("SELVARAN_UPDATE_GOLDEN");
  // The null check comes first because a std::string must not be built from a null pointer. Values
  // other than "1", such as "0" or "yes", still compare.
  if (update != nullptr && std::string(update) == "1") {
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the return.
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(path)) << "no golden file " << path
                                << "; run with SELVARAN_UPDATE_GOLDEN=1";
  EXPECT_EQ(ReadFile(path), actual) << "golden file " << path;
}

// GoogleTest builds a new fixture for each test, so a test starts with its own directory and fresh
// ledgers; several runs inside one test share them.
class BatchCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Ledger& ledger : kLedgers)
      testsupport::WriteFile(dir_.path() / ledger.name, ledger.text);
  }

  // Works on its own copy of the arguments and replaces a mark just at the start of one:
  // "$TMP/out.csv" becomes the test directory followed by "/out.csv", while "--date" or "20011231"
  // pass unchanged.
  std::vector<std::string> Expand(std::vector<std::string> args) const {
    for (std::string& arg : args) {
      // The first pair spells out its type so that the element type of the list can be deduced;
      // the second, a bare braced pair, then follows it.
      for (const auto& [name, value] :
           {std::pair<std::string, std::string>{"$DATA", clitest::BundledData().string()},
            {"$TMP", dir_.path().string()}}) {
        if (arg.starts_with(name)) arg = value + arg.substr(name.size());
      }
    }
    return args;
  }

  clitest::RunResult Run(const std::vector<std::string>& args) const {
    return clitest::RunTool(Expand(args));
  }

  testsupport::TempDir dir_;
};

// WithParamInterface adds GetParam to a fixture that already derives from testing::Test;
// TestWithParam would bring in a second Test base.
class BatchGoldenTest : public BatchCommandTest,
                        public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(BatchGoldenTest, MatchesTranscript) {
  const GoldenCase& c = GetParam();
  // Expanded here rather than through Run, because the transcript needs the same arguments the
  // tool was given.
  const std::vector<std::string> args = Expand(c.args);
  const clitest::RunResult result = clitest::RunTool(args);
  // The test directory's path can differ from run to run. Names built from it go into the
  // transcript and over the shown file, so that neither depends on that path.
  const clitest::PathNames names(dir_.path());
  std::string transcript = clitest::Transcript(args, result, names);
  if (c.file != nullptr) {
    transcript += "--- " + std::string(c.file) + "\n" + names.Apply(ReadFile(dir_.path() / c.file));
  }
  ExpectBatchGolden(c.name, transcript);
}

// The case name replaces the default index, giving tests such as
// Tool/BatchGoldenTest.MatchesTranscript/batch_crlf that can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Tool, BatchGoldenTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that cannot go on leaves no output file, and an existing one as it was.
TEST_F(BatchCommandTest, FailedRunLeavesNoOutput) {
  const fs::path out = dir_.path() / "out.csv";
  EXPECT_EQ(Run({"batch", "--data", "$DATA", "$TMP/malformed.csv", "$TMP/out.csv"}).status, 2);
  EXPECT_FALSE(fs::exists(out));
  testsupport::WriteFile(out, "kept");
  EXPECT_EQ(Run({"batch", "--data", "$DATA", "$TMP/malformed.csv", "$TMP/out.csv"}).status, 2);
  EXPECT_EQ(ReadFile(out), "kept");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_.path())) ++files;
  // Seven ledgers and the kept out.csv make eight entries; a leftover from either failed run would
  // make nine.
  EXPECT_EQ(files, std::size(kLedgers) + 1);  // no temporary file either
}

// Rows that fail do not stop the output: the file is written, exit 1.
TEST_F(BatchCommandTest, FailingRowsStillWriteTheOutput) {
  const auto result = Run({"batch", "--data", "$DATA", "$TMP/failing.csv", "$TMP/out.csv"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.out.empty());
  // This row comes after two rows that fail, so finding it shows that the run went on past them:
  // 110 / 1.1 gives 100.00.
  EXPECT_NE(ReadFile(dir_.path() / "out.csv").find("110,USD,EUR,20011231,1.1,100.00"),
            std::string::npos);
}

// The shell takes the arguments after the script as $0, $1 and $2, so paths with spaces need no
// quoting of their own. With exec the tool replaces the shell, and the status is the tool's.
TEST_F(BatchCommandTest, StandardInputToStandardOutput) {
  clitest::RunOptions options;
  options.program = "/bin/sh";
  const auto result = clitest::RunTool(
      {"-c", "exec \"$0\" batch --data \"$1\" < \"$2\"", clitest::ToolPath().string(),
       clitest::BundledData().string(), (dir_.path() / "ledger.csv").string()},
      options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, Run({"batch", "--data", "$DATA", "$TMP/ledger.csv"}).out);
}

// A larger ledger gives the same bytes on one thread as on several.
TEST_F(BatchCommandTest, JobsGiveTheSameBytes) {
  std::string ledger = "n,amount,from,to,date\n";
  const char* codes[] = {"DEM", "EUR", "ITL", "FRF", "GRD", "SIT", "BGN", "USD"};
  for (int i = 0; i < 60000; ++i) {
    // Row 10000 reads "10000,27.0,DEM,ITL,20030211". Months run from 01 to 09 and days from 10 to
    // 18, so the dates are all valid, and 64 rows in a row cover all pairs of the eight codes.
    ledger += std::to_string(i) + "," + std::to_string(i % 9973) + "." + std::to_string(i % 10) +
              "," + codes[i % 8] + "," + codes[(i / 8) % 8] + "," + std::to_string(1999 + i % 28) +
              "0" + std::to_string(1 + i % 9) + "1" + std::to_string(i % 9) + "\n";
  }
  testsupport::WriteFile(dir_.path() / "big.csv", ledger);
  const auto one = Run({"batch", "--data", "$DATA", "--jobs", "1", "$TMP/big.csv"});
  const auto four = Run({"batch", "--data", "$DATA", "--jobs", "4", "$TMP/big.csv"});
  EXPECT_EQ(one.status, 1);  // USD rows without a market rate, BGN before 2026
  EXPECT_EQ(four.status, one.status);
  EXPECT_EQ(four.out, one.out);
  EXPECT_EQ(four.err, one.err);
  // Keeps the comparisons above from passing on two empty outputs: rows gain four columns, so the
  // output must outgrow the ledger.
  EXPECT_GT(one.out.size(), ledger.size());
}

// No terminal, no progress line: standard error holds the summary alone.
TEST_F(BatchCommandTest, NoProgressLineWithoutATerminal) {
  const auto result = Run({"batch", "--data", "$DATA", "$TMP/ledger.csv"});
  EXPECT_EQ(result.err.find('\r'), std::string::npos);
  EXPECT_TRUE(result.err.starts_with("rows read 4,"));
}

// The output path need not be a regular file; the device must still be there after the run.
TEST_F(BatchCommandTest, OutputToADevice) {
  const auto result = Run({"batch", "--data", "$DATA", "$TMP/ledger.csv", "/dev/null"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::exists("/dev/null"));
}

}  // namespace
