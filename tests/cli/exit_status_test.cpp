// One rule for the exit statuses of every subcommand, stated in every help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/run_tool.h"

namespace {

// Each entry is a complete argument list and ends in --help, a position the trace label below
// relies on.
const std::vector<std::vector<std::string>> kHelps = {
    {"--help"},
    {"convert", "--help"},
    {"batch", "--help"},
    {"rates", "--help"},
    {"data", "--help"},
    {"data", "build", "--help"},
    {"data", "show", "--help"},
    {"data", "check", "--help"},
    {"serve", "--help"},
};

TEST(ExitStatus, EveryHelpStatesTheOneRule) {
  for (const auto& args : kHelps) {
    const clitest::RunResult result = clitest::RunTool(args);
    // The label is the word before --help: {"data", "build", "--help"} gives "build", and a lone
    // {"--help"} gives "selvaran".
    SCOPED_TRACE(args.size() > 1 ? args[args.size() - 2] : "selvaran");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Exit status: 0 success"), std::string::npos) << result.out;
    // The text inside the parentheses is not compared, so each subcommand can name its own cases
    // there.
    EXPECT_NE(result.out.find("; 1 the work ran and some of it failed ("), std::string::npos);
    EXPECT_NE(result.out.find("; 2 the work could not be done or its result could not be "
                              "delivered ("),
              std::string::npos);
  }
}

}  // namespace
