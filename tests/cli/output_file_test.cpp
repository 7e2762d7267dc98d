// The output file that appears whole or not at all, with an unnamed and
// with a named temporary file, in the test's own process.
#include "cli/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/environment.h"

namespace cli {

// Found by the test framework beside the enumeration, for the test listing.
const char* NameOf(TemporaryKind kind) {
  // These names also become the suffixes of the test names, so they may hold only letters and
  // digits.
  return kind == TemporaryKind::kNamed ? "Named" : "Unnamed";
}
void PrintTo(TemporaryKind kind, std::ostream* os) { *os << NameOf(kind); }

}  // namespace cli

namespace {

namespace fs = std::filesystem;
using cli::NameOf;
using cli::OutputFile;
using cli::SpecialTarget;
using cli::TemporaryKind;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Hidden files count too, so a temporary file left beside the output shows up as one entry too
// many.
std::size_t EntryCount(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class OutputFileTest : public ::testing::TestWithParam<TemporaryKind> {
 protected:
  // Must stay ahead of path_, whose initializer reads it: members are initialized in the order of
  // declaration.
  testsupport::TempDir dir_;
  fs::path path_ = dir_.path() / "out.csv";
};

TEST_P(OutputFileTest, InstallReplacesTheOldFile) {
  testsupport::WriteFile(path_, "old");
  {
    OutputFile file(path_.string(), SpecialTarget::kRefuse, GetParam());
    ASSERT_NE(file.stream(), nullptr) << file.error();
    std::fputs("new", file.stream());
    ASSERT_TRUE(file.Complete()) << file.error();
    // Complete finishes the new content without touching the target; only Install makes it visible
    // under the name.
    EXPECT_EQ(FileText(path_), "old");
    ASSERT_TRUE(file.Install()) << file.error();
  }
  EXPECT_EQ(FileText(path_), "new");
  // Counted after the inner scope has destroyed the object, so leftovers of its cleanup would be
  // seen as well.
  EXPECT_EQ(EntryCount(dir_.path()), 1u);
}

// The file is completed but never installed, so leaving the scope has to discard it.
TEST_P(OutputFileTest, WithoutInstallNothingIsLeft) {
  {
    OutputFile file(path_.string(), SpecialTarget::kRefuse, GetParam());
    ASSERT_NE(file.stream(), nullptr);
    std::fputs("half", file.stream());
    ASSERT_TRUE(file.Complete());
  }
  EXPECT_TRUE(fs::is_empty(dir_.path()));
}

TEST_P(OutputFileTest, MissingDirectoryIsReported) {
  OutputFile file((dir_.path() / "missing" / "out.csv").string(), SpecialTarget::kRefuse,
                  GetParam());
  EXPECT_EQ(file.stream(), nullptr);
  EXPECT_NE(file.error().find("cannot create a temporary file in"), std::string::npos)
      << file.error();
  // After a failed start both steps must report failure instead of using the null stream.
  EXPECT_FALSE(file.Complete());
  EXPECT_FALSE(file.Install());
}

// Of two outputs, the second failing leaves the first as it was.
TEST_P(OutputFileTest, NoOutputTakesItsNameUnlessAllAreComplete) {
  testsupport::WriteFile(path_, "old");
  {
    OutputFile first(path_.string(), SpecialTarget::kRefuse, GetParam());
    // On Linux /dev/full can be opened but every write to it fails with no space left. The few
    // bytes stay in the stdio buffer, so the failure appears only when InstallAll flushes them.
    OutputFile second("/dev/full", SpecialTarget::kWriteDirectly, GetParam());
    ASSERT_NE(first.stream(), nullptr);
    ASSERT_NE(second.stream(), nullptr);
    std::fputs("new", first.stream());
    std::fputs("summary", second.stream());
    // InstallAll returns the error text, or an empty string on success. Here it must complete both
    // files before it installs either, otherwise "new" would already have replaced "old".
    EXPECT_NE(cli::InstallAll({&first, &second}).find("cannot write /dev/full"), std::string::npos);
  }
  EXPECT_EQ(FileText(path_), "old");
  EXPECT_EQ(EntryCount(dir_.path()), 1u);
}

TEST_P(OutputFileTest, DeviceIsRefusedOrWrittenDirectly) {
  OutputFile refused("/dev/null", SpecialTarget::kRefuse, GetParam());
  EXPECT_EQ(refused.stream(), nullptr);
  EXPECT_EQ(refused.error(), "refusing to replace /dev/null: it is not a regular file");
  OutputFile direct("/dev/null", SpecialTarget::kWriteDirectly, GetParam());
  ASSERT_NE(direct.stream(), nullptr);
  std::fputs("gone", direct.stream());
  EXPECT_EQ(cli::InstallAll({&direct}), "");
  struct stat status;
  // Checks that the path is still a character device and was not replaced by a regular file.
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// A stopping signal removes a named temporary file and ends the process
// with 128 plus its number; the child process holds the file open.
TEST_P(OutputFileTest, StoppingSignalLeavesNothing) {
  testsupport::WriteFile(path_, "old");
  // The pipe holds the parent back until the child has its output open; a signal sent earlier
  // could arrive before there is anything to clean up.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile file(path_.string(), SpecialTarget::kRefuse, GetParam());
    const char byte = file.stream() != nullptr ? 'y' : 'n';
    // _exit ends the child without running the test framework's exit code or the destructor of the
    // shared directory.
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read below
  // return 0 instead of blocking forever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  EXPECT_EQ(byte, 'y');
  // Only the named kind must show a second entry. The other kind is unnamed only where supported,
  // so its count is left open.
  if (GetParam() == TemporaryKind::kNamed) {
    EXPECT_EQ(EntryCount(dir_.path()), 2u);
  }
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The process has to exit by itself after the cleanup, with 143 for SIGTERM (128 + 15), rather
  // than be killed by the signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  EXPECT_EQ(FileText(path_), "old");
  EXPECT_EQ(EntryCount(dir_.path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Temporary, OutputFileTest,
                         ::testing::Values(TemporaryKind::kUnnamedWhereSupported,
                                           TemporaryKind::kNamed),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
