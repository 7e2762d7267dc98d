// Batch conversion when its input or output fails: a standard input that
// is closed or cannot be read, an output pipe closed early, a disk that
// fills while the output file is written. Each gives a message and a
// failing status, and no output file or row appears half-written.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "steerfile/steerfile.h"
#include "tests/faults/tool_process.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;
using faulttest::RunTool;
using faulttest::Stdin;
using faulttest::Stdout;
using faulttest::ToolResult;
using faulttest::ToolRun;

// Enough rows that the output outgrows any pipe and stdio buffer.
std::string Ledger() {
  std::string text = "amount,from,to,date\n";
  for (int i = 0; i < 20000; ++i) text += std::to_string(i) + ",DEM,EUR,20011231\n";
  return text;
}

class BatchFault : public ::testing::Test {
 protected:
  void SetUp() override {
    steerfile::Record record;
    record.rates = {steerfile::Rate{}};
    record.projects = {steerfile::Project{}};
    testsupport::WriteFile(data_, steerfile::Serialize({record}));
    testsupport::WriteFile(ledger_, Ledger());
  }

  ToolRun Batch(std::vector<std::string> files) {
    ToolRun run;
    run.args = {"batch", "--data", data_.string()};
    for (std::string& file : files) run.args.push_back(std::move(file));
    return run;
  }

  std::set<fs::path> Entries() const {
    std::set<fs::path> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
      entries.insert(entry.path());
    }
    return entries;
  }

  testsupport::TempDir dir_;
  fs::path data_ = dir_.path() / "MIRVA.DAT";
  fs::path ledger_ = dir_.path() / "ledger.csv";
};

// Any failing status: batch ends every stop, a write failure included,
// with status 2.
void ExpectFailureWithMessage(const ToolResult& result) {
  EXPECT_TRUE(result.exited) << "ended by signal " << result.status;
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.err.find("error"), std::string::npos) << result.err;
}

TEST_F(BatchFault, ConvertsTheLedgerFromStandardInput) {
  ToolRun run = Batch({});
  run.in = Stdin::kFile;
  run.stdin_path = ledger_.string();
  const ToolResult result = RunTool(run);
  EXPECT_TRUE(result.exited && result.status == 0) << result.err;
  EXPECT_EQ(result.out.substr(0, 20), "amount,from,to,date,");
}

struct StdinCase {
  const char* name;
  Stdin in;
};

void PrintTo(const StdinCase& c, std::ostream* os) { *os << c.name; }

class UnreadableStdin : public BatchFault, public ::testing::WithParamInterface<StdinCase> {};

TEST_P(UnreadableStdin, IsAnInputErrorAndWritesNothing) {
  ToolRun run = Batch({});
  run.in = GetParam().in;
  const ToolResult result = RunTool(run);
  ExpectFailureWithMessage(result);
  EXPECT_NE(result.err.find("input"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadableStdin,
                         testing::Values(StdinCase{"Closed", Stdin::kClosed},
                                         StdinCase{"WriteOnly", Stdin::kWriteOnly}),
                         [](const testing::TestParamInfo<StdinCase>& info) {
                           return info.param.name;
                         });

TEST_F(BatchFault, ClosedOutputPipeEndsTheRunWithoutSuccess) {
  const ToolResult result = [&] {
    ToolRun run = Batch({ledger_.string()});
    run.out = Stdout::kClosedPipe;
    return RunTool(run);
  }();
  if (!result.exited) {
    EXPECT_EQ(result.status, SIGPIPE);
  } else {
    ExpectFailureWithMessage(result);
  }
}

TEST_F(BatchFault, ClosedOutputPipeWithSigpipeIgnoredIsAWriteError) {
  ToolRun run = Batch({ledger_.string()});
  run.out = Stdout::kClosedPipe;
  run.ignore_sigpipe = true;
  const ToolResult result = RunTool(run);
  ExpectFailureWithMessage(result);
}

TEST_F(BatchFault, FullStandardOutputIsAWriteError) {
  ToolRun run = Batch({ledger_.string()});
  run.out = Stdout::kDevFull;
  const ToolResult result = RunTool(run);
  ExpectFailureWithMessage(result);
}

TEST_F(BatchFault, DiskFillingUpLeavesNoPartialOutputFile) {
  const std::set<fs::path> before = Entries();
  ToolRun run = Batch({ledger_.string(), (dir_.path() / "out.csv").string()});
  // The limit stops writes only; the larger ledger is still read.
  run.file_size_limit = 1000;
  const ToolResult result = RunTool(run);
  ExpectFailureWithMessage(result);
  EXPECT_EQ(Entries(), before);
}

}  // namespace
