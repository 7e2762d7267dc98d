// selvaran convert --exact, run as a child process on the bundled data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_tool.h"
#include "tests/support/environment.h"

namespace {

// Takes the arguments by value to append to them. Fixed data and date keep the results independent
// of the day the test runs.
clitest::RunResult RunOnBundledData(std::vector<std::string> args) {
  args.insert(args.end(), {"--data", clitest::BundledData().string(), "--date", "20011231"});
  return clitest::RunTool(args);
}

// The cases use three exit statuses: 0 for a printed result, 1 when the conversion itself fails, 2
// when an argument is refused.
struct ToolCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  const char* out;
  const char* err_part;  // a part of stderr, "" for none
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.what; }

class ConvertExactTool : public testing::TestWithParam<ToolCase> {};

TEST_P(ConvertExactTool, PrintsOrRefuses) {
  const ToolCase& c = GetParam();
  const clitest::RunResult result = RunOnBundledData(c.args);
  EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
  // Compared whole, so a refused call must leave stdout empty.
  EXPECT_EQ(result.out, c.out) << c.what;
  // An empty err_part demands an empty stderr; it does not skip the check. Otherwise the part may
  // stand anywhere in the message.
  if (*c.err_part == '\0') {
    EXPECT_EQ(result.err, "") << c.what;
  } else {
    EXPECT_NE(result.err.find(c.err_part), std::string::npos) << c.what << "\n" << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertExactTool,
    testing::Values(
        // 1.005 is the double 1.00499999999999989...: TARVINEL rounds it down.
        ToolCase{
            "double path", {"convert", "1.005", "EUR", "EUR", "--double"}, 0, "1.00 EUR\n", ""},
        ToolCase{"exact path", {"convert", "1.005", "EUR", "EUR", "--exact"}, 0, "1.01 EUR\n", ""},
        ToolCase{"exact, through the euro",
                 {"convert", "100", "DEM", "ITL", "--exact"},
                 0,
                 "99000 ITL\n",
                 ""},
        ToolCase{"market rate",
                 {"convert", "10", "USD", "EUR", "--rate-from", "1.6", "--exact"},
                 0,
                 "6.25 EUR\n",
                 ""},
        ToolCase{"missing market rate",
                 {"convert", "10", "USD", "EUR", "--exact"},
                 1,
                 "",
                 "failed with code 463"},
        ToolCase{"amount of 29 digits",
                 {"convert", "1234567890123456789012345678.9", "EUR", "DEM", "--exact"},
                 2,
                 "",
                 "is not a decimal number of at most 28 digits"},
        ToolCase{"beyond a double, beyond the digits",
                 {"convert", "1e400", "EUR", "DEM", "--exact"},
                 2,
                 "",
                 "at most 28 digits"},
        ToolCase{"rate of 20 digits",
                 {"convert", "1", "USD", "EUR", "--rate-from", "1.0000000000000000001", "--exact"},
                 2,
                 "",
                 "--rate-from \"1.0000000000000000001\" is not a decimal number of at most 19"},
        ToolCase{"not a number",
                 {"convert", "1,5", "EUR", "DEM", "--exact"},
                 2,
                 "",
                 "AMOUNT \"1,5\" is not a decimal number"}));

// 34500 x 1.95583 is 67476.135, a tie that goes away from zero to -67476.14. round_diff is the
// exact value less the rounded one: -67476.135 + 67476.14 = 0.005.
TEST(ConvertExactToolJson, SameFieldsAsTheDoublePath) {
  const clitest::RunResult result =
      RunOnBundledData({"convert", "-34500", "EUR", "DEM", "--exact", "--json"});
  EXPECT_EQ(result.status, 0) << result.err;
  // rfind from position 0 matches only at the start of the output. The expected text stops before
  // the value of data_file, which depends on where the bundled data lies.
  EXPECT_EQ(result.out.rfind("{\"amount\": \"-67476.14\", \"currency\": \"DEM\", \"round_diff\": "
                             "\"0.0050000000\", \"phase\": \"2\", \"code\": 0, \"code_name\": "
                             "\"Rc0000\", \"data_file\": ",
                             0),
            0u)
      << result.out;
}

// selvaran batch --exact and --audit on a ledger file, rows to stdout.
class BatchExactTool : public ::testing::Test {
 protected:
  // Writes the same three rows for each run: one where both engines agree, one where they round
  // apart, and one that both refuse. engine goes before flag, so Batch("--exact") passes --exact
  // twice and Batch("--audit") passes --exact and --audit. The dates come from the rows, not from
  // an option.
  clitest::RunResult Batch(const std::string& flag, const std::string& engine = "--exact") {
    const std::string ledger = (dir_.path() / "ledger.csv").string();
    testsupport::WriteFile(ledger,
                           "amount,from,to,date\n"
                           "100,DEM,EUR,20011231\n"
                           "1.005,EUR,EUR,20011231\n"
                           "1e400,EUR,EUR,20011231\n");
    return clitest::RunTool(
        {"batch", ledger, "--jobs", "1", engine, flag, "--data", clitest::BundledData().string()});
  }
  // gtest builds a new fixture for each test, so each has its own directory object.
  testsupport::TempDir dir_;
};

TEST_F(BatchExactTool, ExactFillsTheFourColumns) {
  const clitest::RunResult result = Batch("--exact");
  // One refused row is enough for status 1, though the other two are converted and written.
  EXPECT_EQ(result.status, 1) << "one row failed\n" << result.err;
  // round_diff is again exact less rounded: 51.1291881196 - 51.13 = -0.0008118804. The failed row
  // keeps its place, with both amounts empty and its code last.
  EXPECT_EQ(result.out,
            "amount,from,to,date,converted,round_diff,phase,code\n"
            "100,DEM,EUR,20011231,51.13,-0.0008118804,2,0\n"
            "1.005,EUR,EUR,20011231,1.01,-0.0050000000,2,0\n"
            "1e400,EUR,EUR,20011231,,,2,704\n");
  EXPECT_NE(result.err.find("failed 704 Batch_AmountTooManyDigits: 1 rows"), std::string::npos)
      << result.err;
}

TEST_F(BatchExactTool, AuditAddsTheExactColumnsAndCountsDifferences) {
  // The four columns of the doubles, then the exact ones.
  const clitest::RunResult result = Batch("--audit", "--double");
  EXPECT_EQ(result.status, 1) << "the double path refuses 1e400\n" << result.err;
  // 1.005 shows the difference: the double gives 1.00 and +0.005, the exact engine 1.01 and
  // -0.005. With the doubles first, 1e400 has no phase and carries 464 in both code columns.
  EXPECT_EQ(result.out,
            "amount,from,to,date,converted,round_diff,phase,code,exact_converted,"
            "exact_round_diff,exact_code\n"
            "100,DEM,EUR,20011231,51.13,-0.0008118804,2,0,51.13,-0.0008118804,0\n"
            "1.005,EUR,EUR,20011231,1.00,0.0050000000,2,0,1.01,-0.0050000000,0\n"
            "1e400,EUR,EUR,20011231,,,,464,,,464\n");
  // Only the two rows that convert are counted as compared. The search text spans two lines, so
  // the line for EUR -> EUR must directly follow the total.
  EXPECT_NE(result.err.find("audit: 2 rows through both paths, 1 differ\naudit EUR -> EUR: 1 "
                            "rows, 1 differ\n"),
            std::string::npos)
      << result.err;
}

// The exact engine is the default: an audit keeps its columns and adds the
// doubles' after them.
TEST_F(BatchExactTool, AuditOfTheDefaultAddsTheDoubleColumns) {
  const clitest::RunResult result = Batch("--audit");
  EXPECT_EQ(result.status, 1) << "the exact path refuses 1e400\n" << result.err;
  // With the exact engine first, the refused row has phase 2 and code 704, and 464 stands only in
  // double_code.
  EXPECT_EQ(result.out,
            "amount,from,to,date,converted,round_diff,phase,code,double_converted,"
            "double_round_diff,double_code\n"
            "100,DEM,EUR,20011231,51.13,-0.0008118804,2,0,51.13,-0.0008118804,0\n"
            "1.005,EUR,EUR,20011231,1.01,-0.0050000000,2,0,1.00,0.0050000000,0\n"
            "1e400,EUR,EUR,20011231,,,2,704,,,464\n");
}

TEST_F(BatchExactTool, DoubleAndExactExcludeEachOther) {
  const std::string ledger = (dir_.path() / "ledger.csv").string();
  testsupport::WriteFile(ledger, "amount,from,to\n1,EUR,EUR\n");
  const clitest::RunResult result = clitest::RunTool({"batch", ledger, "--exact", "--double"});
  // Status 2 marks a refused command line, as for convert; a failed row would give 1.
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("excludes"), std::string::npos) << result.err;
}

}  // namespace
