// What a host meets when the steering-data file changes under the library
// between two TARVINEL calls: removed, cut short, replaced; and a path that
// names no readable file. Each call gives a clear code, a failed load leaves
// every output empty, and no call converts on data of a file that is gone.
// Every test runs in a process of its own, so each starts on a fresh cache.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "rdmirva/file_records.h"
#include "rdmirva/return_codes.h"
#include "steerfile/steerfile.h"
#include "tarvinel/tarvinel.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;

// Two booking dates in the dual period: a call with the second one after a
// call with the first one reads the file again.
constexpr char kFirstDate[] = "20011230";
constexpr char kSecondDate[] = "20011231";

struct Result {
  int16_t code;
  std::string amount;
  std::string phase;
  std::string diff;
};

// 100 DEM to euros.
Result Convert(const char* date) {
  char iso_in[4] = "DEM", iso_out[4] = "EUR", date_text[9] = {};
  std::snprintf(date_text, sizeof date_text, "%s", date);
  char amount_out[TARVINEL_TEXT_SIZE], phase[2], round_diff[TARVINEL_TEXT_SIZE];
  const int16_t code =
      TARVINEL(iso_in, 100.0, iso_out, amount_out, 0.0, 0.0, date_text, phase, round_diff);
  return {code, amount_out, phase, round_diff};
}

// One record whose DEM rate is kurs, with the project of eight blanks.
std::string SteeringFile(const char* kurs = "+00019558300") {
  steerfile::Record record;
  steerfile::Rate dem;
  dem.Iso_Code = "DEM";
  dem.Kurs_s4p7 = kurs;
  record.rates = {dem};
  record.projects = {steerfile::Project{}};
  return steerfile::Serialize({record});
}

void ExpectConverted(const Result& result, const char* amount) {
  EXPECT_EQ(result.code, Rc0000);
  EXPECT_EQ(result.amount, amount);
  EXPECT_EQ(result.phase, "2");
}

// Not loaded: the code, and nothing in any output.
void ExpectNotLoaded(const Result& result, int16_t code) {
  EXPECT_EQ(result.code, code);
  EXPECT_EQ(result.amount, "");
  EXPECT_EQ(result.phase, "");
  EXPECT_EQ(result.diff, "");
}

constexpr char kAmountAtFixedRate[] = "5113e-2";  // 100 / 1.95583
constexpr char kAmountAtRateTwo[] = "5000e-2";    // 100 / 2

class SteeringFileFault : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
  fs::path path_ = dir_.path() / "MIRVA.DAT";
  testsupport::ScopedEnv steudat_{"MIRVA_STEUDAT", path_.string()};
  testsupport::ScopedTimeZone utc_{"UTC"};
};

TEST_F(SteeringFileFault, RemovedFileGives489UntilItIsBack) {
  testsupport::WriteFile(path_, SteeringFile());
  ExpectConverted(Convert(kFirstDate), kAmountAtFixedRate);

  fs::remove(path_);
  ExpectNotLoaded(Convert(kSecondDate), Rc03_DateiFehler);
  // The date loaded before the failure is not served from the old load.
  ExpectNotLoaded(Convert(kFirstDate), Rc03_DateiFehler);

  testsupport::WriteFile(path_, SteeringFile());
  ExpectConverted(Convert(kSecondDate), kAmountAtFixedRate);
}

struct CutCase {
  const char* name;
  std::size_t length;  // bytes of the file that are left
  int16_t code;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutFile : public SteeringFileFault, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutFile, GivesItsCodeUntilTheFileIsWhole) {
  const CutCase& c = GetParam();
  const std::string whole = SteeringFile();
  ASSERT_LT(c.length, whole.size());
  testsupport::WriteFile(path_, whole);
  ExpectConverted(Convert(kFirstDate), kAmountAtFixedRate);

  fs::resize_file(path_, c.length);
  ExpectNotLoaded(Convert(kSecondDate), c.code);
  ExpectNotLoaded(Convert(kFirstDate), c.code);

  testsupport::WriteFile(path_, whole);
  ExpectConverted(Convert(kSecondDate), kAmountAtFixedRate);
}

// A record cut anywhere behind its header lacks the project entry the
// entry asks for: 443. Without a whole header there is no record: 442.
INSTANTIATE_TEST_SUITE_P(
    Faults, CutFile,
    testing::Values(
        CutCase{"Empty", 0, Rc01_EBVersFalsch},
        CutCase{"InThePrefix", kFilePrefixLength / 2, Rc01_EBVersFalsch},
        CutCase{"InTheHeader", kFilePrefixLength + sizeof(tpdfHeader) - 1, Rc01_EBVersFalsch},
        CutCase{"BehindTheHeader", kFilePrefixLength + sizeof(tpdfHeader), Rc01_ProjNichtGef},
        CutCase{"InTheRateTable", kFilePrefixLength + offsetof(tpdfFile, KursTab) + 100,
                Rc01_ProjNichtGef},
        CutCase{"InTheProjectEntry", kFilePrefixLength + kProjsOffset + offsetof(tpdfProj, Land_W),
                Rc01_ProjNichtGef},
        CutCase{"ByOneByte", kFilePrefixLength + sizeof(tpdfFile) - 1, Rc01_ProjNichtGef}),
    [](const testing::TestParamInfo<CutCase>& info) { return info.param.name; });

// How a new file arrives: renamed over the old one, as an installer does,
// or rewritten in place.
enum class Replacement { kRename, kRewrite };

const char* NameOf(Replacement r) { return r == Replacement::kRename ? "Renamed" : "Rewritten"; }
void PrintTo(Replacement r, std::ostream* os) { *os << NameOf(r); }

class ReplacedFile : public SteeringFileFault, public ::testing::WithParamInterface<Replacement> {};

TEST_P(ReplacedFile, TakesEffectWithTheNextDate) {
  testsupport::WriteFile(path_, SteeringFile());
  ExpectConverted(Convert(kFirstDate), kAmountAtFixedRate);

  if (GetParam() == Replacement::kRename) {
    const fs::path next = dir_.path() / "MIRVA.DAT.new";
    testsupport::WriteFile(next, SteeringFile("+00020000000"));
    fs::rename(next, path_);
  } else {
    testsupport::WriteFile(path_, SteeringFile("+00020000000"));
  }
  // The same date converts on the block loaded for it, as documented.
  ExpectConverted(Convert(kFirstDate), kAmountAtFixedRate);
  ExpectConverted(Convert(kSecondDate), kAmountAtRateTwo);
  ExpectConverted(Convert(kFirstDate), kAmountAtRateTwo);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReplacedFile,
                         testing::Values(Replacement::kRename, Replacement::kRewrite),
                         [](const testing::TestParamInfo<Replacement>& info) {
                           return NameOf(info.param);
                         });

TEST_F(SteeringFileFault, DirectoryCannotBeOpenedAsTheFile) {
  fs::create_directory(path_);
  ExpectNotLoaded(Convert(kFirstDate), Rc03_DateiFehler);
}

// A FIFO would block the open until a writer comes, and a socket or a
// device holds no records: each is refused at once, and a call after it
// still converts once a regular file is back.
TEST_F(SteeringFileFault, NonRegularFilesAreRefusedWithoutBlocking) {
  enum class Kind { kFifo, kSocket, kDevice };
  for (const Kind kind : {Kind::kFifo, Kind::kSocket, Kind::kDevice}) {
    SCOPED_TRACE(static_cast<int>(kind));
    fs::remove(path_);
    int socket_fd = -1;
    if (kind == Kind::kFifo) {
      ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    }
    if (kind == Kind::kDevice) fs::create_symlink("/dev/null", path_);
    if (kind == Kind::kSocket) {
      socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path_.string().size(), sizeof address.sun_path);
      std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
      ASSERT_EQ(bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    ExpectNotLoaded(Convert(kFirstDate), Rc03_DateiFehler);
    ExpectNotLoaded(Convert(kSecondDate), Rc03_DateiFehler);
    if (socket_fd >= 0) close(socket_fd);
  }
  fs::remove(path_);
  testsupport::WriteFile(path_, SteeringFile());
  ExpectConverted(Convert(kFirstDate), kAmountAtFixedRate);
}

TEST_F(SteeringFileFault, UnreadableFileCannotBeOpened) {
  testsupport::WriteFile(path_, SteeringFile());
  fs::permissions(path_, fs::perms::none);
  // With the right to read any file (root) the mode bits stop nothing.
  if (std::FILE* probe = std::fopen(path_.c_str(), "rb")) {
    std::fclose(probe);
    GTEST_SKIP() << "this process reads files whatever their mode (running as root)";
  }
  ExpectNotLoaded(Convert(kFirstDate), Rc03_DateiFehler);
}

}  // namespace
