// The service entry: its checks, where it finds the file, the stamp, the
// phase of the booking date, the zero rates and the phase flags.
#include "rdmirva/service.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "rdmirva/rdmirva.h"
#include "rdmirva/return_codes.h"
#include "tests/rdmirva/blocks.h"
#include "tests/support/environment.h"

namespace rdmirva_test {
namespace {

using namespace std::string_literals;

// The time is a template argument, so each instant gets a plain function without state that can be
// passed as a CalendarClock, also as a test parameter.
template <std::time_t T>
std::time_t At() {
  return T;
}

constexpr std::time_t kJune15Noon2001 = 992606400;    // 2001-06-15 12:00:00 UTC
constexpr std::time_t kNewYearsEve2001 = 1009841400;  // 2001-12-31 23:30:00 UTC
constexpr std::time_t kLeapDay2040 = 2214129600;      // 2040-02-29 12:00:00 UTC
// The year of this time does not fit into the int of std::tm, so its conversion to local time
// fails.
constexpr std::time_t kNoLocalTime = std::numeric_limits<std::time_t>::max();

// A zeroed rate keeps the form of a real one: sign, eleven digits and the two closing NULs.
const std::string kZeroRate = "+00000000000\0\0"s;
// What a call that fails after the null checks leaves in the result block.
const std::string kAllNul(sizeof(tMVEB), '\0');

// Gives each test a directory of its own with a steering file in it, lets MIRVA_STEUDAT name that
// file and sets the time zone to UTC. A test writes its records with Write and calls the service
// with Run. The members must stay in this order, because file_ is built from dir_ and env_ from
// file_.
class Service : public testing::Test {
 protected:
  void Write(const std::vector<steerfile::Record>& records) {
    testsupport::WriteFile(file_, steerfile::Serialize(records));
  }

  // The request is taken by reference because the service writes the return code into it and, when
  // asked for today, the booking date. Tests read both from their own block after the call.
  int32 Run(tMVSB& sb, CalendarClock clock = At<kJune15Noon2001>) {
    // The fill lets a test tell a block cleared by the service, all NULs, from one it did not
    // touch.
    std::memset(&eb_, 'Q', sizeof eb_);
    return MV_LesenMirvaDatenMitUhr(&sb, nullptr, &eb_, clock);
  }

  testsupport::TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "steering.dat";
  testsupport::ScopedEnv env_{"MIRVA_STEUDAT", file_.string()};
  testsupport::ScopedTimeZone tz_{"UTC"};
  tMVEB eb_;
};

// The variant with its source as a value reads the file it is given, not
// the one MIRVA_STEUDAT names; no file at all is one that cannot be opened.
TEST_F(Service, SourceGivenAsValueWinsOverTheEnvironment) {
  steerfile::Record named = MakeRecord();
  named.Iso_Code_Bw = "VAL";
  const std::filesystem::path given = dir_.path() / "given.dat";
  testsupport::WriteFile(given, steerfile::Serialize({named}));
  // The file named by the environment is readable too, so taking the wrong one would show in the
  // currency code and not as a file error.
  Write({MakeRecord()});
  tMVSB sb = Request("  ", "        ", "20010615");
  std::memset(&eb_, 'Q', sizeof eb_);
  EXPECT_EQ(MV_LesenMirvaDatenAusQuelle(&sb, nullptr, &eb_,
                                        SteeringSource{given.c_str(), At<kJune15Noon2001>}),
            Rc0000);
  // The fourth byte is NUL here, where the reader's own tests find 'Q': the service clears the
  // block before the reader copies three bytes into it.
  EXPECT_EQ(Bytes(eb_._EBF.Iso_Code_Land_W), "VAL\0"s);

  // Built anew because the first call has written its results into the request.
  sb = Request("  ", "        ", "20010615");
  EXPECT_EQ(
      MV_LesenMirvaDatenAusQuelle(&sb, nullptr, &eb_, SteeringSource{nullptr, At<kJune15Noon2001>}),
      Rc03_DateiFehler);
  EXPECT_EQ(Bytes(sb.SBF.RetCode), "0489\0"s);
}

// With either block missing, the return value is the only answer. The other block stays as it was,
// so the caller finds neither a cleared result block nor a return code in the request.
TEST_F(Service, MissingBlockGives403AndWritesNothing) {
  Write({MakeRecord()});
  tMVSB sb = Request();
  const std::string request = Bytes(sb);
  std::memset(&eb_, 'Q', sizeof eb_);

  EXPECT_EQ(MV_LesenMirvaDaten(nullptr, nullptr, &eb_), Rc00_AdresseFehlt);
  EXPECT_EQ(Bytes(eb_), std::string(sizeof eb_, 'Q'));
  EXPECT_EQ(MV_LesenMirvaDaten(&sb, nullptr, nullptr), Rc00_AdresseFehlt);
  EXPECT_EQ(Bytes(sb), request);
}

// One request header and the answer to it. A refused header gets four digits and keeps the 'Z'
// behind them, while an accepted one ends with a NUL in the fifth byte.
struct HeaderCase {
  const char* name;
  std::string Version;
  std::string ModulName;
  bool odd_functions;  // Fkt_Gruppe and Fkt_Einzel hold anything
  int32 rc;
  std::string RetCode;  // its fifth byte was 'Z' before the call
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to a fixture that already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class HeaderCheck : public Service, public testing::WithParamInterface<HeaderCase> {};

// The order of the checks is part of the result: version "02" with an empty module name fails both
// and has to give 441, not 401.
TEST_P(HeaderCheck, TestsVersionThenModuleName) {
  const HeaderCase& c = GetParam();
  Write({MakeRecord()});
  tMVSB sb = Request();
  // The version may be shorter than its field, so the bytes behind it are set to NUL first.
  std::memset(sb.SBF.Version, 0, sizeof sb.SBF.Version);
  std::memcpy(sb.SBF.Version, c.Version.data(), c.Version.size());
  SetBytes(sb.SBF.ModulName, c.ModulName);
  if (c.odd_functions) {
    std::memset(sb.SBF.Fkt_Gruppe, '\xFF', sizeof sb.SBF.Fkt_Gruppe);
    std::memset(sb.SBF.Fkt_Einzel, ' ', sizeof sb.SBF.Fkt_Einzel);
  }
  std::memset(sb.SBF.RetCode, 'Z', sizeof sb.SBF.RetCode);

  EXPECT_EQ(Run(sb), c.rc);
  EXPECT_EQ(Bytes(sb.SBF.RetCode), c.RetCode);
  if (c.rc != Rc0000) {
    // A refused header still clears the result block, so old contents cannot be taken for an
    // answer.
    EXPECT_EQ(Bytes(eb_), kAllNul);
  }
}

// Two version bytes are compared as they stand, so "1 " is not "01" and the X of "01X" is ignored.
// Of the module name the first character decides: " Tarvine" is refused for its blank, "x" is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Service, HeaderCheck,
    testing::Values(HeaderCase{"WrongVersion", "02", "Tarvinel", false, 441, "0441Z"},
                    HeaderCase{"VersionBeforeModule", "02", "", false, 441, "0441Z"},
                    HeaderCase{"VersionIsTwoRawBytes", "1 ", "Tarvinel", false, 441, "0441Z"},
                    HeaderCase{"EmptyModule", "01", "", false, 401, "0401Z"},
                    HeaderCase{"BlankModule", "01", "        ", false, 401, "0401Z"},
                    HeaderCase{"ModuleBeginningWithBlank", "01", " Tarvine", false, 401, "0401Z"},
                    HeaderCase{"ThirdVersionByteNotLookedAt", "01X", "Tarvinel", false, 0,
                               "0000\0"s},
                    HeaderCase{"AnyFirstCharacterNamesAModule", "01", "x", false, 0, "0000\0"s},
                    HeaderCase{"FunctionCodesNotTested", "01", "Tarvinel", true, 0, "0000\0"s}),
    [](const auto& info) { return std::string(info.param.name); });

struct LookupCase {
  const char* name;
  // kUnset and kEmpty are different cases: an empty value is still a defined variable and keeps
  // the service from looking for MIRVA.DAT.
  enum { kUnset, kFile, kMissing, kEmpty } variable;
  bool cwd_file;  // MIRVA.DAT in the current directory
  int32 rc;
  // Compared only when the call succeeds; the failing cases leave it empty.
  const char* read;  // Iso_Code_Bw of the file read
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class FileLookup : public Service, public testing::WithParamInterface<LookupCase> {};

TEST_P(FileLookup, DefinedVariableWinsElseMirvaDatInCurrentDirectory) {
  const LookupCase& c = GetParam();
  steerfile::Record named = MakeRecord();
  named.Iso_Code_Bw = "VAR";
  Write({named});
  // A directory below the temporary one, so that MIRVA.DAT is found through the current directory
  // and does not lie beside the file the variable names.
  const std::filesystem::path cwd = dir_.path() / "cwd";
  std::filesystem::create_directory(cwd);
  if (c.cwd_file) {
    steerfile::Record local = MakeRecord();
    local.Iso_Code_Bw = "CWD";
    testsupport::WriteFile(cwd / "MIRVA.DAT", steerfile::Serialize({local}));
  }
  std::optional<std::string> value;
  if (c.variable == LookupCase::kFile) value = file_.string();
  if (c.variable == LookupCase::kMissing) value = (dir_.path() / "absent.dat").string();
  if (c.variable == LookupCase::kEmpty) value = "";
  // Takes the place of the value set by the fixture for the rest of this test; an empty optional
  // means that the variable is not defined.
  testsupport::ScopedEnv variable("MIRVA_STEUDAT", value);
  testsupport::ScopedCwd in(cwd);

  // Eight zeros ask for today. On a file error they must still be there afterwards, as the date is
  // not written back then.
  tMVSB sb = Request("  ", "        ", "00000000");
  EXPECT_EQ(Run(sb), c.rc);
  if (c.rc == Rc03_DateiFehler) {
    EXPECT_EQ(Bytes(sb.SBF.RetCode), "0489\0"s);
    EXPECT_EQ(Bytes(eb_), kAllNul);
    EXPECT_EQ(Bytes(sb._EIN.Buch_Datum), "00000000");
  } else {
    EXPECT_EQ(Bytes(eb_._EBF.Iso_Code_Land_W), c.read + "\0"s);
  }
}

// There is no second try: once the variable is defined, a missing file or an empty name gives 489
// even though a readable MIRVA.DAT lies in the current directory.
INSTANTIATE_TEST_SUITE_P(
    Service, FileLookup,
    testing::Values(LookupCase{"VariableNamesTheFile", LookupCase::kFile, true, 0, "VAR"},
                    LookupCase{"UnsetTakesMirvaDat", LookupCase::kUnset, true, 0, "CWD"},
                    LookupCase{"UnsetWithoutMirvaDat", LookupCase::kUnset, false, 489, ""},
                    LookupCase{"VariableOfAMissingFile", LookupCase::kMissing, true, 489, ""},
                    LookupCase{"EmptyVariableStillWins", LookupCase::kEmpty, true, 489, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The reader finds no record, so the service returns a block of NULs without a stamp, and the
// zeros that asked for today stay in the request.
TEST_F(Service, NoRecordOfTheVersionGives442AndAClearedBlock) {
  Write({MakeRecord("01")});
  tMVSB sb = Request("02", "        ", "00000000");
  EXPECT_EQ(Run(sb), Rc01_EBVersFalsch);
  EXPECT_EQ(Bytes(sb.SBF.RetCode), "0442\0"s);
  EXPECT_EQ(Bytes(eb_), kAllNul);
  EXPECT_EQ(Bytes(sb._EIN.Buch_Datum), "00000000");
}

// Unlike 442, a 443 does not clear the block. The stamp and the phase are still worked out, here
// with the key dates of the project the reader fell back to.
TEST_F(Service, UnknownApplicationIsPhasedFromTheFirstProject) {
  steerfile::Record record = MakeRecord();
  steerfile::Project first = MakeProject("FIRST   ");
  first.StichTag_Dual = "20010701";  // the booking date 20010615 lies before it
  record.projects = {first, MakeProject("SECOND  ")};
  Write({record});
  tMVSB sb = Request("01", "NOPE    ");

  EXPECT_EQ(Run(sb), Rc01_ProjNichtGef);
  EXPECT_EQ(Bytes(sb.SBF.RetCode), "0443\0"s);
  EXPECT_EQ(Bytes(eb_.Proj.Anwendung), "FIRST   \0"s);
  EXPECT_EQ(Bytes(eb_._EBF.Datum_Int), "20010615");
  // 20010615 lies before the first project's 20010701, hence 'N'. A dual date of 19990101, which
  // the other tests use, would have given 'J'.
  EXPECT_EQ(Bytes(eb_.Proj.EURO), "N");
  EXPECT_EQ(eb_.Ind_letzter_Eintr, 0);
}

// One booking date and the state it leads to. Land_W is 'J' before the euro date, EURO from the
// dual date on, and Geb_Euro from its own key date on.
struct PhaseCase {
  const char* name;
  std::string Buch_Datum;
  std::string flags;  // Land_W, EURO, Geb_Euro
  int32 count;        // Ind_letzter_Eintr afterwards
};

void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class PhaseOfBookingDate : public Service, public testing::WithParamInterface<PhaseCase> {};

// Key dates 19990101 (dual), 20020101 (euro), 20010101 (Geb_Euro); the
// file's flags are "x", so that every flag shows it was written.
TEST_P(PhaseOfBookingDate, SetsFlagsAndZeroesRatesOutsideTheDualPhase) {
  const PhaseCase& c = GetParam();
  steerfile::Record record = MakeRecord();
  steerfile::Project project;
  project.Land_W = project.EURO = project.Geb_Euro = 'x';
  record.projects = {project};
  Write({record});
  tMVSB sb = Request("01", "        ", c.Buch_Datum);

  EXPECT_EQ(Run(sb), Rc0000);
  EXPECT_EQ(Bytes(sb.SBF.RetCode), "0000\0"s);
  EXPECT_EQ(Bytes(eb_.Proj.Land_W) + Bytes(eb_.Proj.EURO) + Bytes(eb_.Proj.Geb_Euro), c.flags);
  EXPECT_EQ(eb_.Ind_letzter_Eintr, c.count);
  // The record has two rates, so any count but 0 means the dual phase, in which Land_W and EURO
  // are both 'J'.
  const bool dual = c.count != 0;
  // Outside the dual phase the count becomes 0 and the rates themselves are zeroed as well, so a
  // caller that ignores the count finds no usable rate.
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[0].Kurs), dual ? "+00403399000\0\0"s : kZeroRate);
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[1].Kurs), dual ? "+00019558300\0\0"s : kZeroRate);
  // A date given by the caller is not replaced, not even when it is blank.
  EXPECT_EQ(Bytes(sb._EIN.Buch_Datum), c.Buch_Datum);
}

// The key dates belong to the phase they open: 20011231 is still dual, and 20020101 is the first
// day with Land_W 'N'. Dates are compared as characters, and since a blank sorts before the digit
// '0', eight blanks come before 19990101.
INSTANTIATE_TEST_SUITE_P(
    Service, PhaseOfBookingDate,
    testing::Values(PhaseCase{"DayBeforeDual", "19981231", "JNN", 0},
                    PhaseCase{"FirstDayOfDual", "19990101", "JJN", 2},
                    PhaseCase{"DayBeforeGebEuro", "20001231", "JJN", 2},
                    PhaseCase{"OnGebEuro", "20010101", "JJJ", 2},
                    PhaseCase{"LastDayOfDual", "20011231", "JJJ", 2},
                    PhaseCase{"FirstDayOfEuro", "20020101", "NJJ", 0},
                    // Blanks are no request for today and lie before every key date.
                    PhaseCase{"BlankDate", "        ", "JNN", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Service, DualPhaseZeroesRatesOfCurrenciesThatJoinAfterTheBookingDate) {
  steerfile::Record record = MakeRecord();
  // A rate counts from its join date on: with booking date 20010615, AAA joins that very day and
  // keeps its rate, BBB joins one day later and loses it. DDD has NULs for a date, which plain
  // byte order would put first, yet it is treated as not joined.
  record.rates = {MakeRate("AAA", "+00010000000", "20010615"),
                  MakeRate("BBB", "+00020000000", "20010616"),
                  MakeRate("CCC", "+00030000000", "19990101"),
                  MakeRate("DDD", "+00040000000", "\0\0\0\0\0\0\0\0"s)};
  Write({record});
  tMVSB sb = Request("01", "        ", "20010615");

  EXPECT_EQ(Run(sb), Rc0000);
  // Only the rate text is zeroed; entries that have not joined keep their place and stay in the
  // count.
  EXPECT_EQ(eb_.Ind_letzter_Eintr, 4);
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[0].Kurs), "+00010000000\0\0"s);
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[1].Kurs), kZeroRate);
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[2].Kurs), "+00030000000\0\0"s);
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[3].Kurs), kZeroRate);  // eight NULs come after every date
}

// The date the service goes by when the booking date asks for today.
class TodayRequest : public Service, public testing::WithParamInterface<std::string> {};

// Today has to reach everything that depends on the date: the request, the phase flags and the
// join dates of the rates. BBB joins on the day after the fixed clock's date.
TEST_P(TodayRequest, TakesTodayAndWritesItBack) {
  steerfile::Record record = MakeRecord();
  record.rates = {MakeRate("AAA", "+00010000000", "20010615"),
                  MakeRate("BBB", "+00020000000", "20010616")};
  Write({record});
  tMVSB sb = Request("01", "        ", GetParam());

  EXPECT_EQ(Run(sb, At<kJune15Noon2001>), Rc0000);
  EXPECT_EQ(Bytes(sb._EIN.Buch_Datum), "20010615");
  EXPECT_EQ(Bytes(eb_.Proj.Land_W) + Bytes(eb_.Proj.EURO), "JJ");
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[0].Kurs), "+00010000000\0\0"s);
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[1].Kurs), kZeroRate);
}

// A first byte of NUL is enough to ask for today, whatever follows. The last literal is in two
// pieces because "\0" directly before the digits 00 would be read as one octal escape and swallow
// them.
INSTANTIATE_TEST_SUITE_P(Service, TodayRequest,
                         testing::Values("00000000", "99999999", "\0\0\0\0\0\0\0\0"s,
                                         "\0"
                                         "0010615"s));

// 23:30 UTC on New Year's Eve is already 2002 one hour east.
TEST_F(Service, StampAndTodayAreLocalTime) {
  // The same instant is stamped in two zones. CET-1 is POSIX notation for one hour east of UTC, so
  // 23:30 becomes 00:30 of the next day, which is also the euro date, and Land_W changes from 'J'
  // to 'N'.
  Write({MakeRecord()});
  struct Zone {
    const char* tz;
    std::string date, time, packed, flags;
  };
  for (const Zone& zone : {Zone{"UTC", "31.12.2001\0\0"s, "23:30:00\0\0"s, "20011231", "JJ"},
                           Zone{"CET-1", "01.01.2002\0\0"s, "00:30:00\0\0"s, "20020101", "NJ"}}) {
    // Hides the fixture's UTC for one pass of the loop and ends with it.
    testsupport::ScopedTimeZone tz(zone.tz);
    // Needs a new request in each pass: the first one has 20011231 written back and would no
    // longer ask for today.
    tMVSB sb = Request("01", "        ", "00000000");
    EXPECT_EQ(Run(sb, At<kNewYearsEve2001>), Rc0000);
    EXPECT_EQ(Bytes(eb_._EBF.Datum_Ext), zone.date) << zone.tz;
    EXPECT_EQ(Bytes(eb_._EBF.Zeit_Ext), zone.time) << zone.tz;
    EXPECT_EQ(Bytes(eb_._EBF.Datum_Int), zone.packed) << zone.tz;
    // Seconds since the epoch do not depend on the zone, so both passes expect the same number.
    EXPECT_EQ(eb_._EBF.TODR, kNewYearsEve2001) << zone.tz;
    EXPECT_EQ(Bytes(sb._EIN.Buch_Datum), zone.packed) << zone.tz;
    EXPECT_EQ(Bytes(eb_.Proj.Land_W) + Bytes(eb_.Proj.EURO), zone.flags) << zone.tz;
  }
}

// Seconds that no longer fit 32 bits.
TEST_F(Service, StampTodayAndPhaseAreRightAfter2038) {
  // The key dates are set around the leap day 20400229: it lies after the dual date, on the
  // Geb_Euro date and one day before the euro date, so all three flags are 'J'. A date that
  // slipped to 1 March would change Land_W and keep the rate of BBB.
  steerfile::Record record = MakeRecord();
  record.rates = {MakeRate("AAA", "+00010000000", "20400229"),
                  MakeRate("BBB", "+00020000000", "20400301")};
  steerfile::Project project;
  project.StichTag_Dual = "20400101";
  project.StichTag_Euro = "20400301";
  project.StichTag_Geb_Euro = "20400229";
  record.projects = {project};
  Write({record});
  tMVSB sb = Request("01", "        ", "00000000");

  EXPECT_EQ(Run(sb, At<kLeapDay2040>), Rc0000);
  // 2214129600 is above 2147483647, the largest signed 32-bit value, so the field has to be wider
  // than that.
  EXPECT_EQ(eb_._EBF.TODR, kLeapDay2040);
  EXPECT_EQ(Bytes(eb_._EBF.Datum_Ext), "29.02.2040\0\0"s);
  EXPECT_EQ(Bytes(eb_._EBF.Zeit_Ext), "12:00:00\0\0"s);
  EXPECT_EQ(Bytes(sb._EIN.Buch_Datum), "20400229");
  EXPECT_EQ(Bytes(eb_.Proj.Land_W) + Bytes(eb_.Proj.EURO) + Bytes(eb_.Proj.Geb_Euro), "JJJ");
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[0].Kurs), "+00010000000\0\0"s);
  EXPECT_EQ(Bytes(eb_.Kurs_Tab[1].Kurs), kZeroRate);
}

// Without a local time there is no stamp and no phase: 490, and nothing of
// the block or of the booking date pretends otherwise.
class NoTime : public Service, public testing::WithParamInterface<CalendarClock> {};

// The file is good and holds a record, so 490 comes from the time alone, and the block is cleared
// all the same.
TEST_P(NoTime, Gives490AndAClearedBlock) {
  Write({MakeRecord()});
  tMVSB sb = Request("01", "        ", "00000000");
  EXPECT_EQ(Run(sb, GetParam()), Rc03_ZeitFehler);
  EXPECT_EQ(Bytes(sb.SBF.RetCode), "0490\0"s);
  EXPECT_EQ(Bytes(eb_), kAllNul);
  EXPECT_EQ(Bytes(sb._EIN.Buch_Datum), "00000000");
}

// -1 is what std::time returns when it has no time; the other value is a time that cannot be
// turned into a local date.
INSTANTIATE_TEST_SUITE_P(Service, NoTime,
                         testing::Values(At<static_cast<std::time_t>(-1)>, At<kNoLocalTime>));

// The entry itself reads the system clock.
TEST_F(Service, EntryStampsWithTheSystemClock) {
  Write({MakeRecord()});
  tMVSB sb = Request("01", "        ", "00000000");
  // Filled by hand because Run would pass a fixed clock, and this test is about the entry that
  // takes none.
  std::memset(&eb_, 'Q', sizeof eb_);
  // The clock is read before and after the call, and the stamp has to lie between the two, both
  // ends included.
  const std::time_t before = std::time(nullptr);
  EXPECT_EQ(MV_LesenMirvaDaten(&sb, nullptr, &eb_), Rc0000);
  const std::time_t after = std::time(nullptr);

  EXPECT_GE(eb_._EBF.TODR, before);
  EXPECT_LE(eb_._EBF.TODR, after);
  // The expected date is worked out from the stamp itself, not from a new clock reading, so the
  // test also holds when midnight passes during the call. UTC is the right zone because the
  // fixture has set it as local time.
  const std::time_t stamped = static_cast<std::time_t>(eb_._EBF.TODR);
  std::tm utc;
  ASSERT_NE(gmtime_r(&stamped, &utc), nullptr);
  // Eight digits and the closing NUL of strftime.
  char expected[9];
  std::strftime(expected, sizeof expected, "%Y%m%d", &utc);
  EXPECT_EQ(Bytes(eb_._EBF.Datum_Int), expected);
  EXPECT_EQ(Bytes(sb._EIN.Buch_Datum), expected);
}

}  // namespace
}  // namespace rdmirva_test
