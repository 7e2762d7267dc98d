// The tool when its outputs fail: `data build` into a full device, a
// filling disk, a folder it cannot write or one that is not there leaves
// no file, not even part of one; an output closed early or full is a
// write error with a message and status 2 (a result not delivered),
// never a success and never a crash. Each case runs the built tool as a child process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "steerfile/steerfile.h"
#include "tests/faults/tool_process.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;
using faulttest::RunTool;
using faulttest::Stdout;
using faulttest::ToolResult;
using faulttest::ToolRun;

constexpr int kExitNotDelivered = 2;
const std::string kSource = std::string(SELVARAN_SOURCE_DIR) + "/data/euro.toml";

std::set<fs::path> Entries(const fs::path& dir) {
  std::set<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) entries.insert(entry.path());
  return entries;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A run that failed as a write failure should: status 2 and why.
void ExpectWriteFailure(const ToolResult& result) {
  EXPECT_TRUE(result.exited) << "ended by signal " << result.status;
  EXPECT_EQ(result.status, kExitNotDelivered);
  EXPECT_NE(result.err.find("error"), std::string::npos) << result.err;
}

class DataBuildFault : public ::testing::Test {
 protected:
  ToolResult Build(const fs::path& output, long file_size_limit = 0, bool unprivileged = false) {
    ToolRun run;
    run.args = {"data", "build", kSource, "-o", output.string()};
    run.file_size_limit = file_size_limit;
    run.unprivileged = unprivileged;
    return RunTool(run);
  }

  // What "no file written" means: the folder holds exactly what it held.
  void ExpectNothingWritten(const ToolResult& result, const std::set<fs::path>& before) {
    ExpectWriteFailure(result);
    EXPECT_NE(result.err.find("no file written"), std::string::npos) << result.err;
    EXPECT_EQ(Entries(dir_.path()), before);
  }

  testsupport::TempDir dir_;
};

TEST_F(DataBuildFault, BuildsWhereNothingStandsInTheWay) {
  const ToolResult result = Build(dir_.path() / "MIRVA.DAT");
  EXPECT_TRUE(result.exited && result.status == 0) << result.err;
  EXPECT_EQ(Entries(dir_.path()), std::set<fs::path>{dir_.path() / "MIRVA.DAT"});
}

TEST_F(DataBuildFault, FullDeviceIsRefusedAndNothingIsLeftBesideIt) {
  const std::set<fs::path> dev_before = Entries("/dev");
  const ToolResult result = Build("/dev/full");
  ExpectWriteFailure(result);
  EXPECT_NE(result.err.find("no file written"), std::string::npos) << result.err;
  EXPECT_EQ(Entries("/dev"), dev_before);
  struct stat status;
  ASSERT_EQ(stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// The disk fills up while the file is written: the size limit stops the
// writes a few bytes into the file.
TEST_F(DataBuildFault, DiskFillingUpLeavesNoPartialFile) {
  const fs::path output = dir_.path() / "MIRVA.DAT";
  ExpectNothingWritten(Build(output, 1000), {});
}

TEST_F(DataBuildFault, DiskFillingUpKeepsTheFileThatWasThere) {
  const fs::path output = dir_.path() / "MIRVA.DAT";
  testsupport::WriteFile(output, "the file before");
  ExpectNothingWritten(Build(output, 1000), {output});
  EXPECT_EQ(ReadBytes(output), "the file before");
}

// As an ordinary user (nobody, when the test runs as root, which writes
// into any folder), in a folder of that user's.
TEST_F(DataBuildFault, UnwritableFolderGetsNoFile) {
  ASSERT_EQ(
      chown(dir_.path().c_str(), faulttest::UnprivilegedUser(), faulttest::UnprivilegedGroup()), 0);
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const ToolResult result = Build(dir_.path() / "MIRVA.DAT", 0, true);
  fs::permissions(dir_.path(), fs::perms::owner_all);
  ExpectNothingWritten(result, {});
}

TEST_F(DataBuildFault, MissingFolderGetsNoFile) {
  ExpectNothingWritten(Build(dir_.path() / "no-such-folder" / "MIRVA.DAT"), {});
}

// The commands that write to standard output.
struct OutputCase {
  const char* name;
  std::vector<std::string> args;  // "DATA" stands for the steering-data file
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class OutputFault : public ::testing::TestWithParam<OutputCase> {
 protected:
  ToolRun Run(Stdout out, bool ignore_sigpipe) {
    ToolRun run;
    for (const std::string& arg : GetParam().args) run.args.push_back(arg == "DATA" ? data_ : arg);
    run.out = out;
    run.ignore_sigpipe = ignore_sigpipe;
    return run;
  }

  void SetUp() override {
    steerfile::Record record;
    steerfile::Rate dem;
    record.rates = {dem};
    record.projects = {steerfile::Project{}};
    testsupport::WriteFile(data_, steerfile::Serialize({record}));
  }

  testsupport::TempDir dir_;
  std::string data_ = (dir_.path() / "MIRVA.DAT").string();
};

TEST_P(OutputFault, WritesToACapturedOutput) {
  const ToolResult result = RunTool(Run(Stdout::kCaptured, false));
  EXPECT_TRUE(result.exited && result.status == 0) << result.err;
  EXPECT_FALSE(result.out.empty());
}

// `| head -c0`: the reader is gone. Ended by SIGPIPE as any filter in a
// pipe is, or a write error; never a success, never another signal.
TEST_P(OutputFault, ClosedPipeEndsTheRunWithoutSuccess) {
  const ToolResult result = RunTool(Run(Stdout::kClosedPipe, false));
  if (!result.exited) {
    EXPECT_EQ(result.status, SIGPIPE);
  } else {
    ExpectWriteFailure(result);
  }
}

// A host that ignores SIGPIPE gets EPIPE from the write instead.
TEST_P(OutputFault, ClosedPipeWithSigpipeIgnoredIsAWriteError) {
  ExpectWriteFailure(RunTool(Run(Stdout::kClosedPipe, true)));
}

TEST_P(OutputFault, FullOutputIsAWriteError) {
  ExpectWriteFailure(RunTool(Run(Stdout::kDevFull, false)));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OutputFault,
    testing::Values(OutputCase{"Rates", {"rates", "--data", "DATA", "--date", "20011231"}},
                    OutputCase{
                        "Convert",
                        {"convert", "100", "DEM", "EUR", "--data", "DATA", "--date", "20011231"}},
                    OutputCase{"DataShow", {"data", "show", "DATA"}},
                    OutputCase{"DataShowToml", {"data", "show", "--toml", "DATA"}},
                    OutputCase{"Help", {"--help"}}),
    [](const testing::TestParamInfo<OutputCase>& info) { return info.param.name; });

}  // namespace
