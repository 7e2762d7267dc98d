// The files a run is given are never lost: an output that names an input
// (or another output) is refused before any work; a replaced file keeps
// its mode, its owner and the links that name it; a target the user could
// not write, one of several hard links or one in a folder that takes no
// new file is refused; no output takes its place unless all are complete;
// a run stopped by a signal leaves the targets as they were and nothing
// beside them. The tool runs as a child process, as the user nobody where
// file modes are the point.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "steerfile/steerfile.h"
#include "tests/faults/tool_process.h"
#include "tests/support/environment.h"
#include "tests/support/steering_records.h"

namespace {

namespace fs = std::filesystem;
using faulttest::RunTool;
using faulttest::Stdin;
using faulttest::Stdout;
using faulttest::ToolResult;
using faulttest::ToolRun;

constexpr int kExitNotDone = 2;
const std::string kSource = std::string(SELVARAN_SOURCE_DIR) + "/data/euro.toml";
const std::string kLedger = "amount,from,to,date\n100,DEM,EUR,20011231\n";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

class FilesKept : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::WriteFile(data_, testsupport::FileWith([](steerfile::Record&) {}));
    fs::permissions(data_dir_.path(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    testsupport::WriteFile(ledger_, kLedger);
    // The user nobody must reach the files of the modes test.
    fs::permissions(dir_.path(), fs::perms::others_exec | fs::perms::group_exec,
                    fs::perm_options::add);
  }

  ToolRun Batch(std::vector<std::string> args) const {
    ToolRun run;
    run.args = {"batch", "--data", data_.string()};
    run.args.insert(run.args.end(), args.begin(), args.end());
    return run;
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  fs::path In(const char* name) const { return dir_.path() / name; }

  testsupport::TempDir dir_;
  testsupport::TempDir data_dir_;
  fs::path data_ = data_dir_.path() / "MIRVA.DAT";
  fs::path ledger_ = dir_.path() / "ledger.csv";
};

void ExpectRefused(const ToolResult& result, const std::string& why) {
  EXPECT_TRUE(result.exited) << "ended by signal " << result.status;
  EXPECT_EQ(result.status, kExitNotDone) << result.err;
  EXPECT_NE(result.err.find(why), std::string::npos) << result.err;
}

// Two names for one file, each refused with status 2 before any work.
struct SameFileCase {
  const char* name;
  std::vector<std::string> args;   // "$L" the ledger, "$O" out.csv, "$D" the steering data
  Stdin in = Stdin::kEmpty;        // kFile: the ledger
  Stdout out = Stdout::kCaptured;  // kFile: the ledger
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

const SameFileCase kSameFiles[] = {
    {"SummaryIsTheInput", {"$L", "--summary", "$L"}},
    {"OutputIsTheInput", {"$L", "$L"}},
    {"OutputLinksToTheInput", {"$L", "$LINK"}},
    {"SummaryIsTheOutput", {"$L", "$O", "--summary", "$O"}},
    {"SummaryIsTheSteeringData", {"$L", "--summary", "$D"}},
    {"StandardInputIsTheOutput", {"-", "$L"}, Stdin::kFile},
    {"StandardOutputIsTheInput", {"$L"}, Stdin::kEmpty, Stdout::kFile},
};

class SameFile : public FilesKept, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(SameFile, IsRefusedBeforeAnyWork) {
  testsupport::WriteFile(In("out.csv"), "old");
  fs::create_symlink(ledger_, In("link.csv"));
  const std::set<std::string> before = Entries();
  const std::string steering = ReadBytes(data_);
  std::vector<std::string> args;
  for (const std::string& arg : GetParam().args) {
    args.push_back(arg == "$L"      ? ledger_.string()
                   : arg == "$O"    ? In("out.csv").string()
                   : arg == "$LINK" ? In("link.csv").string()
                   : arg == "$D"    ? data_.string()
                                    : arg);
  }
  ToolRun run = Batch(args);
  run.in = GetParam().in;
  run.stdin_path = ledger_.string();
  run.out = GetParam().out;
  run.stdout_path = ledger_.string();
  ExpectRefused(RunTool(run), "are the same file");
  EXPECT_EQ(ReadBytes(ledger_), kLedger);
  EXPECT_EQ(ReadBytes(In("out.csv")), "old");
  EXPECT_EQ(ReadBytes(data_), steering);
  EXPECT_EQ(Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Batch, SameFile, ::testing::ValuesIn(kSameFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal, pipe or device is no file of the run's: never refused.
TEST_F(FilesKept, SummaryToStandardErrorIsWritten) {
  const ToolResult result = RunTool(Batch({ledger_.string(), "--summary", "/dev/stderr"}));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("\"rows_read\""), std::string::npos) << result.err;
}

TEST_F(FilesKept, DataBuildOverItsSourceIsRefused) {
  testsupport::WriteFile(In("source.toml"), ReadBytes(kSource));
  fs::create_symlink(In("source.toml"), In("link.dat"));
  for (const char* output : {"source.toml", "link.dat"}) {
    ToolRun run;
    run.args = {"data", "build", In("source.toml").string(), "-o", In(output).string()};
    ExpectRefused(RunTool(run), "are the same file");
    EXPECT_EQ(ReadBytes(In("source.toml")), ReadBytes(kSource)) << output;
  }
}

// A command that writes one file, and how it is run.
struct Writer {
  const char* name;
  bool batch;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

class Target : public FilesKept, public ::testing::WithParamInterface<Writer> {
 protected:
  ToolRun Write(const fs::path& output) const {
    if (GetParam().batch) return Batch({ledger_.string(), output.string()});
    ToolRun run;
    run.args = {"data", "build", kSource, "-o", output.string()};
    return run;
  }
  // What the command writes when it succeeds starts so.
  std::string Written() const { return GetParam().batch ? "amount,from,to,date," : "MIRVA-DAT"; }
};

TEST_P(Target, LinkIsFollowedAndKept) {
  testsupport::WriteFile(In("real"), "old");
  fs::create_symlink("real", In("link"));
  const ToolResult result = RunTool(Write(In("link")));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(In("link")));
  EXPECT_TRUE(ReadBytes(In("real")).starts_with(Written()));
  EXPECT_EQ(Entries(), (std::set<std::string>{"ledger.csv", "link", "real"}));
}

TEST_P(Target, DanglingLinkGetsItsTargetCreated) {
  fs::create_directory(In("sub"));
  fs::create_symlink("sub/new", In("link"));
  const ToolResult result = RunTool(Write(In("link")));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(fs::is_symlink(In("link")));
  EXPECT_TRUE(ReadBytes(In("sub/new")).starts_with(Written()));
}

TEST_P(Target, HardLinkedFileIsRefused) {
  testsupport::WriteFile(In("out"), "old");
  fs::create_hard_link(In("out"), In("other"));
  const std::set<std::string> before = Entries();
  ExpectRefused(RunTool(Write(In("out"))), "has 2 hard links");
  EXPECT_EQ(ReadBytes(In("out")), "old");
  EXPECT_EQ(Entries(), before);
}

// As root: the file keeps the owner and group another user gave it.
TEST_P(Target, OwnerAndModeOfAnotherUserAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  testsupport::WriteFile(In("out"), "old");
  ASSERT_EQ(chown(In("out").c_str(), faulttest::UnprivilegedUser(), faulttest::UnprivilegedGroup()),
            0);
  ASSERT_EQ(chmod(In("out").c_str(), 0640), 0);
  EXPECT_EQ(RunTool(Write(In("out"))).status, 0);
  const struct stat status = StatusOf(In("out"));
  EXPECT_EQ(status.st_uid, faulttest::UnprivilegedUser());
  EXPECT_EQ(status.st_gid, faulttest::UnprivilegedGroup());
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// File modes as an ordinary user meets them: the tool runs as nobody, in
// a folder of that user's.
struct ModeCase {
  const char* name;
  mode_t file_mode;     // 0: no file there
  mode_t folder_mode;   // of the folder holding it
  const char* refusal;  // nullptr: written, keeping file_mode
};

const ModeCase kModes[] = {
    {"OwnerOnlyFileStaysOwnerOnly", 0600, 0755, nullptr},
    {"GroupWritableFileStaysSo", 0664, 0755, nullptr},
    {"ReadOnlyFileIsRefused", 0444, 0755, "refusing to replace"},
    {"FolderWithoutNewFilesIsRefused", 0644, 0555, "its folder must take new files"},
    {"NewFileInAReadOnlyFolderIsRefused", 0, 0555, "cannot create a temporary file"},
};

class Modes : public Target {};

TEST_P(Modes, AsAnOrdinaryUser) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.name);
    const fs::path folder = In(c.name);
    const fs::path out = folder / "out";
    fs::create_directory(folder);
    if (c.file_mode != 0) {
      testsupport::WriteFile(out, "old");
      ASSERT_EQ(chmod(out.c_str(), c.file_mode), 0);
      ASSERT_EQ(chown(out.c_str(), faulttest::UnprivilegedUser(), faulttest::UnprivilegedGroup()),
                0);
    }
    ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
    ASSERT_EQ(chown(folder.c_str(), faulttest::UnprivilegedUser(), faulttest::UnprivilegedGroup()),
              0);
    ToolRun run = Write(out);
    run.unprivileged = true;
    const ToolResult result = RunTool(run);
    if (c.refusal == nullptr) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_TRUE(ReadBytes(out).starts_with(Written()));
      EXPECT_EQ(StatusOf(out).st_mode & 07777, c.file_mode);
      EXPECT_EQ(StatusOf(out).st_uid, faulttest::UnprivilegedUser());
    } else {
      ExpectRefused(result, c.refusal);
      if (c.file_mode != 0) {
        EXPECT_EQ(ReadBytes(out), "old");
      }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              c.file_mode != 0 ? 1 : 0);
  }
}

const Writer kWriters[] = {{"Batch", true}, {"DataBuild", false}};

INSTANTIATE_TEST_SUITE_P(Writers, Target, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Writers, Modes, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// The summary cannot be written: the run fails and the output stays as it
// was, or is not created.
TEST_F(FilesKept, UnwritableSummaryLeavesTheOutputUntouched) {
  testsupport::WriteFile(In("out.csv"), "old");
  const std::set<std::string> before = Entries();
  ExpectRefused(
      RunTool(Batch({ledger_.string(), In("out.csv").string(), "--summary", "/dev/full"})),
      "cannot write /dev/full");
  EXPECT_EQ(ReadBytes(In("out.csv")), "old");
  ExpectRefused(
      RunTool(Batch({ledger_.string(), In("new.csv").string(), "--summary", "/dev/full"})),
      "cannot write /dev/full");
  EXPECT_EQ(Entries(), before);
}

// Signals: the ledger comes through a pipe that stays open, so that the
// run waits for more rows; the signal goes once both temporary files are
// open.
std::size_t FilesOpenIn(pid_t pid, const fs::path& dir, bool* unnamed) {
  std::size_t count = 0;
  std::error_code error;
  const std::string prefix = dir.string() + "/";
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string to = fs::read_symlink(fd.path(), error).string();
    if (error || !to.starts_with(prefix)) continue;
    ++count;
    if (unnamed != nullptr && to.ends_with("(deleted)")) *unnamed = true;
  }
  return count;
}

struct SignalCase {
  const char* name;
  int signal;
  bool existing_output;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class Stopped : public FilesKept, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(Stopped, LeavesNoTemporaryFileAndTheTargetsAsTheyWere) {
  if (GetParam().existing_output) testsupport::WriteFile(In("out.csv"), "old");
  const std::set<std::string> before = Entries();
  ToolRun run = Batch({"-", In("out.csv").string(), "--summary", In("summary.json").string()});
  run.in = Stdin::kPipe;
  // A tool that ended early must fail the test, not end it by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  faulttest::StartedTool tool = faulttest::StartTool(run);
  const std::string rows = kLedger + "200,FRF,EUR,20011231\n";
  ASSERT_EQ(write(tool.in, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
  bool unnamed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (FilesOpenIn(tool.pid, dir_.path(), &unnamed) < 2 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(FilesOpenIn(tool.pid, dir_.path(), nullptr), 2u);
  kill(tool.pid, GetParam().signal);
  const ToolResult result = faulttest::FinishTool(tool, 20);
  if (GetParam().signal == SIGKILL) {
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.status, SIGKILL);
    // Only an unnamed temporary file goes with the process.
    if (!unnamed) GTEST_SKIP() << "this file system makes no unnamed files";
  } else {
    EXPECT_TRUE(result.exited) << "ended by signal " << result.status;
    EXPECT_EQ(result.status, 128 + GetParam().signal) << result.err;
  }
  EXPECT_EQ(Entries(), before);
  if (GetParam().existing_output) {
    EXPECT_EQ(ReadBytes(In("out.csv")), "old");
  }
}

const SignalCase kSignals[] = {
    {"InterruptNewOutput", SIGINT, false},   {"InterruptOldOutput", SIGINT, true},
    {"TerminateNewOutput", SIGTERM, false},  {"TerminateOldOutput", SIGTERM, true},
    {"HangUpNewOutput", SIGHUP, false},      {"HangUpOldOutput", SIGHUP, true},
    {"KillWithUnnamedFiles", SIGKILL, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, Stopped, ::testing::ValuesIn(kSignals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
