// Which steering-data file the tool takes: --data, then MIRVA_STEUDAT, then
// MIRVA.DAT in the current directory, then the bundled file beside the
// executable or in ../share/selvaran from it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/golden.h"
#include "tests/cli/run_tool.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;

// A copy of the tool in $TMP/prefix/bin, run from $TMP/work; every place
// a data file can be is empty until a test fills it.
class DataLocation : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(bin());
    fs::create_directories(work());
    fs::copy_file(clitest::ToolPath(), tool());
    fs::permissions(tool(), fs::perms::owner_all, fs::perm_options::add);
  }

  fs::path prefix() const { return tmp_.path() / "prefix"; }
  fs::path bin() const { return prefix() / "bin"; }
  fs::path work() const { return tmp_.path() / "work"; }
  fs::path tool() const { return bin() / "selvaran"; }

  fs::path PutData(const fs::path& path) {
    fs::create_directories(path.parent_path());
    fs::copy_file(clitest::BundledData(), path);
    return path;
  }

  clitest::RunResult Convert(std::vector<std::string> extra = {},
                             std::optional<std::string> env = std::nullopt) {
    std::vector<std::string> args = {"convert", "100",      "DEM",   "EUR",
                                     "--date",  "20240101", "--json"};
    args.insert(args.end(), extra.begin(), extra.end());
    clitest::RunOptions options;
    options.program = tool();
    options.cwd = work();
    if (env) options.env["MIRVA_STEUDAT"] = *env;
    last_args_ = args;
    return clitest::RunTool(args, options);
  }

  // The data file the JSON output names.
  static std::string UsedFile(const clitest::RunResult& result) {
    const std::string key = "\"data_file\": \"";
    const std::size_t at = result.out.find(key);
    if (at == std::string::npos) return "(none: " + result.err + ")";
    const std::size_t begin = at + key.size();
    return result.out.substr(begin, result.out.find('"', begin) - begin);
  }

  testsupport::TempDir tmp_;
  std::vector<std::string> last_args_;
};

TEST_F(DataLocation, DataOptionComesFirst) {
  const fs::path named = PutData(tmp_.path() / "named.dat");
  const fs::path from_env = PutData(tmp_.path() / "env.dat");
  PutData(work() / "MIRVA.DAT");
  EXPECT_EQ(UsedFile(Convert({"--data", named.string()}, from_env.string())), named.string());
}

// The file found is handed down to every load as a value: the loads of
// each subcommand read it, whatever MIRVA_STEUDAT names.
TEST_F(DataLocation, EverySubcommandLoadsTheFileFound) {
  const fs::path named = PutData(tmp_.path() / "named.dat");
  const fs::path ledger = tmp_.path() / "ledger.csv";
  testsupport::WriteFile(ledger, "amount,from,to,date\n100,DEM,EUR,20011231\n");
  const std::vector<std::vector<std::string>> commands = {
      {"convert", "100", "DEM", "EUR", "--date", "20011231"},
      {"convert", "100", "DEM", "EUR", "--date", "20011231", "--exact"},
      {"rates", "--date", "20011231"},
      {"batch", ledger.string(), (tmp_.path() / "out.csv").string()},
  };
  for (std::vector<std::string> args : commands) {
    args.insert(args.end(), {"--data", named.string()});
    clitest::RunOptions options;
    options.program = tool();
    options.cwd = work();
    options.env["MIRVA_STEUDAT"] = (tmp_.path() / "missing.dat").string();
    const clitest::RunResult result = clitest::RunTool(args, options);
    EXPECT_EQ(result.status, 0) << args[0] << ": " << result.err;
  }
}

TEST_F(DataLocation, EnvironmentComesBeforeTheCurrentDirectory) {
  const fs::path from_env = PutData(tmp_.path() / "env.dat");
  PutData(work() / "MIRVA.DAT");
  EXPECT_EQ(UsedFile(Convert({}, from_env.string())), from_env.string());
}

TEST_F(DataLocation, EmptyEnvironmentCountsAsUnset) {
  const fs::path here = PutData(work() / "MIRVA.DAT");
  EXPECT_EQ(UsedFile(Convert({}, "")), here.string());
}

TEST_F(DataLocation, CurrentDirectoryComesBeforeTheBundledFile) {
  const fs::path here = PutData(work() / "MIRVA.DAT");
  PutData(bin() / "MIRVA.DAT");
  EXPECT_EQ(UsedFile(Convert()), here.string());
}

TEST_F(DataLocation, BundledFileBesideTheExecutable) {
  const fs::path beside = PutData(bin() / "MIRVA.DAT");
  PutData(prefix() / "share" / "selvaran" / "MIRVA.DAT");
  EXPECT_EQ(UsedFile(Convert()), beside.string());
}

TEST_F(DataLocation, BundledFileOfAnInstalledPrefix) {
  const fs::path installed = PutData(prefix() / "share" / "selvaran" / "MIRVA.DAT");
  EXPECT_EQ(UsedFile(Convert()), installed.string());
}

// A named file that is not there is not passed over: the library says it
// cannot open it.
TEST_F(DataLocation, NamedFileIsTakenEvenWhenMissing) {
  PutData(work() / "MIRVA.DAT");
  const clitest::RunResult result = Convert({}, (tmp_.path() / "missing.dat").string());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(UsedFile(result), (tmp_.path() / "missing.dat").string());
}

// A FIFO named as the file is refused without waiting for a writer, and
// the message says what it is.
TEST_F(DataLocation, FifoIsRefusedAndNamedAsSuch) {
  const fs::path fifo = tmp_.path() / "fifo.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const clitest::RunResult result = Convert({"--data", fifo.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("489"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find(fifo.string() + ", from --data: a FIFO, not a regular file"),
            std::string::npos)
      << result.err;
}

TEST_F(DataLocation, NoneFoundNamesEveryPathTried) {
  const clitest::RunResult result = Convert();
  clitest::ExpectGolden("location_none_found",
                        clitest::Transcript(last_args_, result, clitest::PathNames(tmp_.path())));
}

// The tool the build made finds the data the build made.
TEST(BuildTree, ToolFindsTheBundledData) {
  testsupport::TempDir empty;
  clitest::RunOptions options;
  options.cwd = empty.path();
  const clitest::RunResult result =
      clitest::RunTool({"convert", "100", "DEM", "EUR", "--date", "20240101", "--json"}, options);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\"data_file\": \"" + clitest::BundledData().string() + "\""),
            std::string::npos)
      << result.out;
}

}  // namespace
