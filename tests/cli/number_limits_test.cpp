// Numbers the tool refuses before converting, with the same reason on both
// engines: a number too small to hold underflows (it is not 0), a market
// rate is never negative.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_tool.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;  // behind "convert", before --date and --data
  int status;
  const char* err;  // the start of standard error
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"DoubleUnderflow",
     {"1e-400", "EUR", "EUR", "--double"},
     2,
     "error: AMOUNT \"1e-400\" underflows: it is not 0 but smaller than the least number a double "
     "holds"},
    {"ExactUnderflow",
     {"1e-400", "EUR", "EUR", "--exact"},
     2,
     "error: AMOUNT \"1e-400\" underflows: it is not 0 but smaller than the least decimal of 28 "
     "digits that --exact holds (1e-28)"},
    {"DoubleOverflowIsNoUnderflow",
     {"1e400", "EUR", "EUR", "--double"},
     2,
     "error: AMOUNT \"1e400\" is not a finite decimal number"},
    {"ExactTooManyDigitsIsNoUnderflow",
     {"1.00000000000000000000000000001", "EUR", "EUR", "--exact"},
     2,
     "error: AMOUNT \"1.00000000000000000000000000001\" is not a decimal number of at most 28"},
    {"NegativeRateFrom",
     {"100", "USD", "EUR", "--rate-from", "-1.0823"},
     2,
     "error: --rate-from \"-1.0823\" is not a market rate: units per euro above 0, or 0 for none"},
    {"NegativeRateToExact",
     {"100", "EUR", "USD", "--rate-to", "-1.0823", "--exact"},
     2,
     "error: --rate-to \"-1.0823\" is not a market rate: units per euro above 0, or 0 for none"},
    // 0, signed or not, keeps meaning no rate: the conversion asks for one.
    {"NegativeZeroIsNoRate",
     {"100", "USD", "EUR", "--rate-from", "-0"},
     1,
     "error: converting USD to EUR failed with code 463"},
    {"PositiveRate", {"100", "USD", "EUR", "--rate-from", "1.0823"}, 0, ""},
};

class NumberLimits : public ::testing::TestWithParam<Case> {};

TEST_P(NumberLimits, RefusedWithTheirReason) {
  std::vector<std::string> args = {"convert"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  args.insert(args.end(), {"--date", "20240101", "--data", clitest::BundledData().string()});
  const clitest::RunResult result = clitest::RunTool(args);
  EXPECT_EQ(result.status, GetParam().status) << result.err;
  EXPECT_TRUE(result.err.starts_with(GetParam().err)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Convert, NumberLimits, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
