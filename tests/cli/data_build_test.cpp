// `data build`: messages that name the source line, a file that appears
// whole or not at all, and the round trip of the bundled euro source.
#include <gtest/gtest.h>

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

// Runs `data build` in temporary directories and checks status, messages and which files are there
// afterwards. Faulty sources come from a table and are compared with golden transcripts; a fixture
// with a valid source covers replacing a file, failing writes and warnings; the last tests chain
// build, show and rebuild on the bundled data. Files are read in binary mode so that comparisons
// are byte for byte, and directories are compared as whole sorted lists, so a forgotten temporary
// file shows up whatever its name.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that is missing or empty inserts nothing here, and both then read as an empty string;
  // tests that must tell them apart look at the directory as well.
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<std::string> DirectoryEntries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives entries in no specified order, and the tests compare with fixed
  // lists.
  std::sort(names.begin(), names.end());
  return names;
}

// A record with one rate and the project of eight blanks; `rates` and
// `projects` are added behind them.
std::string Source(const std::string& rates = "", const std::string& projects = "") {
  return R"([[record]]
Version = "01"

[[record.rate]]
Iso_Code = "DEM"
Kurs = "1.95583"
Beitritts_Datum = 1999-01-01
Anzahl_NKS = 2
)" + rates +
         R"(
[[record.project]]
Anwendung = ""
StichTag_Dual = 1999-01-01
StichTag_Euro = 9999-12-31
StichTag_Geb_Euro = 1999-01-01
)" + projects;
}

struct SourceCase {
  const char* name;
  std::string text;
};

void PrintTo(const SourceCase& test, std::ostream* out) { *out << test.name; }

// Repeats `body` as `count` entries of the table, each with its own three-letter code in place of
// the first '@'. A body without '@' makes replace throw std::out_of_range.
std::string ManyEntries(const char* table, int count, const std::string& body) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string entry = body;
    // Counts in base 26 behind the X: 0 gives XAA, 25 gives XAZ, 26 gives XBA and 49 gives XBX.
    // The codes stay distinct capitals up to a count of 676.
    const std::string code = {'X', static_cast<char>('A' + i / 26),
                              static_cast<char>('A' + i % 26)};
    entry.replace(entry.find('@'), 1, code);
    text += std::string("\n[[record.") + table + "]]\n" + entry;
  }
  return text;
}

// The messages name source lines, so adding or removing a line in one of these texts changes its
// golden transcript. In too_many_entries the generated entries follow those of Source, which makes
// 1 + 50 = 51 rates and 1 + 5 = 6 projects.
const SourceCase kSources[] = {
    {"syntax_error", "[[record]]\nVersion = \"01\nIso_Code_Euro = \"EUR\"\n"},
    {"no_record", "prefix = \"MIRVA-DAT\"\n"},
    {"field_faults", R"([[record]]
Version = "1"
separator = "  "
Iso_Code_Bw = "DM"
Kurs_Notierung = "MM"
Colour = "blue"

[[record.rate]]
Iso_Code = "DEMARK"
Kurs = 1.95583
Beitritts_Datum = "1999-01-01"
Anzahl_NKS = 10

[[record.rate]]
Iso_Code = "ITL"
Kurs = "1936,27"
Whgs_Nr = "3800"
Beitritts_Datum = 0000-01-01
Anzahl_NKS = 0

[[record.rate]]
Iso_Code = "GRD"
Kurs = "34075.0"
Beitritts_Datum = 2001-01-01
Anzahl_NKS = 0

[[record.rate]]
Iso_Code = "XEU"
Kurs = "1.00000001"
Beitritts_Datum = 1999-01-01
Anzahl_NKS = 2

[[record.rate]]
Iso_Code = "XZR"
Kurs = "0.000"
Beitritts_Datum = 1999-01-01
Anzahl_NKS = 2

[[record.rate]]
Iso_Code = "XSF"
Kurs = "1.2345678"
Beitritts_Datum = 1999-01-01
Anzahl_NKS = 2

[[record.project]]
Anwendung = "TOO LONG NAME"
Pref_Test = "a;b"
Pref_Prod = "grün"
Land_W = "J"
StichTag_Dual = 1999-01-01
StichTag_Euro = 9999-12-31
)"},
    {"check_faults", Source(R"(
[[record.rate]]
Iso_Code = "DEM"
Kurs = "1.95583"
Beitritts_Datum = 2001-01-01
Anzahl_NKS = 2
)",
                            R"(
[[record.project]]
Anwendung = "DE"
StichTag_Dual = 2002-01-01
StichTag_Euro = 1999-01-01
StichTag_Geb_Euro = 1999-01-01
)")},
    {"no_blank_project", R"([[record]]
Version = "01"

[[record.project]]
Anwendung = "DE"
StichTag_Dual = 1999-01-01
StichTag_Euro = 2002-01-01
StichTag_Geb_Euro = 2001-01-01
)"},
    {"too_many_entries",
     Source(ManyEntries("rate", 50,
                        "Iso_Code = \"@\"\nKurs = \"1\"\nBeitritts_Datum = 1999-01-01\n"
                        "Anzahl_NKS = 2\n"),
            ManyEntries("project", 5,
                        "Anwendung = \"@\"\nStichTag_Dual = 1999-01-01\n"
                        "StichTag_Euro = 2002-01-01\nStichTag_Geb_Euro = 2001-01-01\n"))},
};

class BuildFaultGolden : public testing::TestWithParam<SourceCase> {};

TEST_P(BuildFaultGolden, NamesTheLinesAndWritesNothing) {
  const SourceCase& test = GetParam();
  testsupport::TempDir tmp;
  testsupport::WriteFile(tmp.path() / "source.toml", test.text);
  // Relative names work because the tool runs in the temporary directory, and they keep its
  // changing path out of the command line.
  const std::vector<std::string> args = {"data", "build", "source.toml", "-o", "out.dat"};
  clitest::RunOptions options;
  options.cwd = tmp.path();
  const clitest::RunResult result = clitest::RunTool(args, options);
  clitest::ExpectGolden("build_" + std::string(test.name),
                        clitest::Transcript(args, result, clitest::PathNames(tmp.path())));
  EXPECT_EQ(result.status, 2);
  // Only the source may remain: this catches a partial out.dat as well as a temporary file.
  EXPECT_EQ(DirectoryEntries(tmp.path()), std::vector<std::string>{"source.toml"});
}

INSTANTIATE_TEST_SUITE_P(DataBuild, BuildFaultGolden, testing::ValuesIn(kSources),
                         [](const testing::TestParamInfo<SourceCase>& info) {
                           return std::string(info.param.name);
                         });

class DataBuild : public testing::Test {
 protected:
  // Tests that need another source overwrite this file before they call Build.
  void SetUp() override { testsupport::WriteFile(tmp_.path() / "source.toml", Source()); }

  // Without `file_size_limit` the tool runs with no limit set by the test. The failing writes pass
  // 1000, well below the 3428 bytes of the finished file, so the write stops partway.
  clitest::RunResult Build(const std::string& output, std::optional<long> file_size_limit = {}) {
    clitest::RunOptions options;
    options.cwd = tmp_.path();
    options.file_size_limit = file_size_limit;
    return clitest::RunTool({"data", "build", "source.toml", "-o", output}, options);
  }

  testsupport::TempDir tmp_;
};

TEST_F(DataBuild, WritesTheFileAndReplacesAnOldOne) {
  // The old content is 3 bytes long, so the size checked below shows that it was replaced and not
  // kept.
  testsupport::WriteFile(tmp_.path() / "out.dat", "old");
  const clitest::RunResult result = Build("out.dat");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "wrote out.dat: 3428 bytes, 1 record\n");
  EXPECT_EQ(fs::file_size(tmp_.path() / "out.dat"), 3428u);
  EXPECT_EQ(DirectoryEntries(tmp_.path()), (std::vector<std::string>{"out.dat", "source.toml"}));
}

// A write that fails halfway (here at the file size limit) leaves neither
// the temporary file nor a part of the target, and the old file stays.
TEST_F(DataBuild, FailedWriteLeavesTheOldFileAndNoTemporary) {
  testsupport::WriteFile(tmp_.path() / "out.dat", "old");
  const clitest::RunResult result = Build("out.dat", 1000);
  EXPECT_EQ(result.status, 2);
  // "File too large" is the C library's text for EFBIG, so the test relies on that wording and on
  // untranslated messages.
  EXPECT_NE(result.err.find("cannot write out.dat: File too large"), std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFile(tmp_.path() / "out.dat"), "old");
  EXPECT_EQ(DirectoryEntries(tmp_.path()), (std::vector<std::string>{"out.dat", "source.toml"}));
}

TEST_F(DataBuild, FailedWriteLeavesNoFile) {
  // There is no old file here, so a target that was created and left incomplete would appear in
  // the listing.
  const clitest::RunResult result = Build("out.dat", 1000);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(DirectoryEntries(tmp_.path()), std::vector<std::string>{"source.toml"});
}

TEST_F(DataBuild, BadSourceLeavesTheOldFile) {
  // A record without any keys is valid TOML, so the build gets past the syntax and has to fail on
  // the content.
  testsupport::WriteFile(tmp_.path() / "source.toml", "[[record]]\n");
  testsupport::WriteFile(tmp_.path() / "out.dat", "old");
  EXPECT_EQ(Build("out.dat").status, 2);
  EXPECT_EQ(ReadFile(tmp_.path() / "out.dat"), "old");
}

// The rename would put a regular file in the device's place.
TEST_F(DataBuild, RefusesToReplaceADevice) {
  const clitest::RunResult result = Build("/dev/full");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "error: refusing to replace /dev/full: it is not a regular file; no file written\n");
  // Matters most when the tests run as root, where a rename over the device could succeed; other
  // users lack the rights for it in /dev.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(DataBuild, MissingDirectoryIsAWriteFailure) {
  const clitest::RunResult result = Build("no/such/dir/out.dat");
  EXPECT_EQ(result.status, 2);
  // The temporary file is made in the target's own directory, so the final rename stays within one
  // file system; a missing directory is therefore noticed at this step.
  EXPECT_NE(result.err.find("cannot create a temporary file in no/such/dir"), std::string::npos)
      << result.err;
}

// A warning of the check does not stop the build.
TEST_F(DataBuild, WarningsAreReportedAndTheFileWritten) {
  std::string text = Source();
  // 7 is the length of "1.95583". The new value is its reciprocal, 1 / 1.95583 = 0.511292 to six
  // figures, which is what the warning recognises as inverted.
  text.replace(text.find("1.95583"), 7, "0.511292");
  testsupport::WriteFile(tmp_.path() / "source.toml", text);
  const clitest::RunResult result = Build("out.dat");
  EXPECT_EQ(result.status, 0);
  // Compared as a whole, so a second warning would fail the test too.
  EXPECT_EQ(result.err,
            "source.toml:4: warning: record 1, rate 0: DEM rate 0.511292 is not the official "
            "1.95583 (it looks inverted: euros per unit instead of units per euro)\n");
  EXPECT_TRUE(fs::exists(tmp_.path() / "out.dat"));
}

// The bundled source builds the file the build made; shown as source and
// built again it gives the same bytes.
TEST(EuroSource, BuildShowRebuildGivesTheSameBytes) {
  testsupport::TempDir tmp;
  const fs::path euro = clitest::SourceDir() / "data" / "euro.toml";
  const fs::path first = tmp.path() / "first.dat";
  // Asserted, because the steps below read first.dat and mean nothing without it.
  ASSERT_EQ(clitest::RunTool({"data", "build", euro.string(), "-o", first.string()}).status, 0);
  EXPECT_EQ(ReadFile(first), ReadFile(clitest::BundledData()));

  const clitest::RunResult shown = clitest::RunTool({"data", "show", first.string()});
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("the one TARVINEL takes (eight blanks)"), std::string::npos);

  const clitest::RunResult source = clitest::RunTool({"data", "show", "--toml", first.string()});
  ASSERT_EQ(source.status, 0) << source.err;
  const fs::path again_source = tmp.path() / "again.toml";
  // The shown source is not compared with euro.toml, whose layout may differ; only the bytes built
  // from it count.
  testsupport::WriteFile(again_source, source.out);
  const fs::path again = tmp.path() / "again.dat";
  ASSERT_EQ(clitest::RunTool({"data", "build", again_source.string(), "-o", again.string()}).status,
            0);
  EXPECT_EQ(ReadFile(again), ReadFile(first));
}

// A file with bytes the source form does not keep is not shown as source.
TEST(EuroSource, ShowAsSourceRefusesWhatItCannotKeep) {
  testsupport::TempDir tmp;
  const fs::path file = tmp.path() / "tail.dat";
  // Three bytes behind the last record, the number the message has to name.
  testsupport::WriteFile(file, ReadFile(clitest::BundledData()) + "xyz");
  const clitest::RunResult result = clitest::RunTool({"data", "show", "--toml", file.string()});
  EXPECT_EQ(result.status, 2);
  // Nothing may reach the standard output, or a redirected call would leave a partial source
  // behind.
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("cannot be written as TOML source: 3 bytes stand behind the last "
                            "record"),
            std::string::npos)
      << result.err;
}

}  // namespace
