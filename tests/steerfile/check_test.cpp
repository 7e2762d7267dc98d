// `data check` as a function of a file's bytes: each case changes the
// clean record in one place and names the findings that change gives,
// formatted as the tool prints them.
#include "steerfile/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/steering_records.h"

namespace {

using namespace std::string_literals;
using testsupport::MakeProject;
using testsupport::MakeRate;

// One row of the table below. The change is applied to an otherwise clean record, and findings
// lists the complete expected output in order, so an empty list means that nothing may be
// reported.
struct FindingCase {
  // Becomes part of the test's name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* name;
  std::function<void(steerfile::Record&)> change;
  std::vector<std::string> findings;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by name;
// without it, failures would show the raw bytes of the struct.
void PrintTo(const FindingCase& c, std::ostream* out) { *out << c.name; }

// Offsets count from the start of the file, so the first field of record 1 is at 10, behind the
// prefix. Rate entries are 64 bytes apart, which puts Kurs_s4p7 at 98 for rate 0 and at 162 for
// rate 1. Its 11 digits are four whole and seven decimal places: +00005112920 is 0.511292. One
// change can give several findings, as when nProjs is zero.
const FindingCase kCases[] = {
    {"clean", [](steerfile::Record&) {}, {}},
    {"reclen_not_digits",
     [](steerfile::Record& r) { r.recLEN = "    3418"; },
     {"error: record 1, offset 10: recLEN \"    3418\" is not digits"}},
    {"nprojs_zero",
     [](steerfile::Record& r) { r.nProjs = "0000"; },
     {"error: record 1, offset 24: nProjs 0: a record holds at least one project entry",
      "error: record 1, offset 24: no project entry of eight blanks among the ones the reader "
      "searches: TARVINEL asks for it and fails with 443"}},
    {"separator_in_data_field",
     [](steerfile::Record& r) { r.projects[0].Pref_Test = "AB;CD"; },
     {"error: record 1, project 0, offset 3308: separator character ';' inside Pref_Test "
      "\"AB;CD             \": the reader ends the field there"}},
    {"separator_in_reserved_field",
     [](steerfile::Record& r) { r.rates[1].Reserve = "x;y"; },
     {"warning: record 1, rate 1, offset 203: separator character ';' inside the reserved field "
      "Reserve"}},
    // The reader's own translation decides what a separator is: with "|#"
    // as the set, ';' is an ordinary byte and '#' ends a field.
    {"other_separator_set",
     [](steerfile::Record& r) {
       r.separator = "|#";
       // The reported offset is that of the separator byte, not of the field. Pref_Test starts at
       // 3306 and '#' is its fourth byte, hence 3309; the ';' at 3307 is passed over.
       r.projects[0].Pref_Test = "A;B#C";
     },
     {"error: record 1, project 0, offset 3309: separator character '#' inside Pref_Test "
      "\"A;B#C             \": the reader ends the field there"}},
    {"line_feed_is_a_separator",
     [](steerfile::Record& r) { r.projects[0].Pref_Test = "A\nB"; },
     {"error: record 1, project 0, offset 3307: separator character '\\n' inside Pref_Test "
      "\"A\\nB               \": the reader ends the field there"}},
    {"separator_pair_begins_with_nul",
     [](steerfile::Record& r) { r.s1 = "\0;"s; },
     {"error: record 1, offset 18: s1 \"\\0;\" begins with a NUL: the record has no separator "
      "characters, so no field is ended",
      "error: record 1, offset 24: no project entry of eight blanks among the ones the reader "
      "searches: TARVINEL asks for it and fails with 443"}},
    {"rate_not_sign_and_digits",
     [](steerfile::Record& r) { r.rates[0].Kurs_s4p7 = "1.95583"; },
     {"error: record 1, rate 0, offset 98: Kurs_s4p7 \"1.95583     \" is not a sign and 11 "
      "digits"}},
    {"date_not_calendar",
     [](steerfile::Record& r) { r.rates[1].Beitritts_Datum = "19990230"; },
     {"error: record 1, rate 1, offset 188: Beitritts_Datum \"19990230\" is not a calendar date"}},
    {"currency_twice",
     [](steerfile::Record& r) { r.rates.push_back(MakeRate("DEM", "+00019558300", "20010101")); },
     {"error: record 1, rate 2, offset 220: currency \"DEM\" is in the table twice: rate 0 has it "
      "already"}},
    {"key_dates_equal",
     [](steerfile::Record& r) { r.projects[0] = MakeProject("        ", "20020101", "20020101"); },
     {"warning: record 1, project 0, offset 3374: StichTag_Euro equals StichTag_Dual 20020101: "
      "there is no dual period, so no fixed rate ever applies"}},
    {"rate_negative",
     [](steerfile::Record& r) { r.rates[1].Kurs_s4p7 = "-19362700000"s; },
     {"error: record 1, rate 1, offset 162: Kurs_s4p7 \"-19362700000\" (-1936.27) is negative: a "
      "rate is units of the currency per euro, above 0"}},
    {"minor_units_not_a_digit",
     [](steerfile::Record& r) { r.rates[1].Anzahl_NKS = "x"s; },
     {"error: record 1, rate 1, offset 198: Anzahl_NKS \"x \" does not begin with a digit: the "
      "conversion takes hundredths for it"}},
    {"minor_units_three",
     [](steerfile::Record& r) { r.rates[0].Anzahl_NKS = "3"s; },
     {"warning: record 1, rate 0, offset 134: Anzahl_NKS 3: the conversion knows whole units (0) "
      "and hundredths (2); every other count converts in hundredths"}},
    {"rate_count_zero_with_rates",
     [](steerfile::Record& r) { r.Ind_letzter_Eintr = "00"s; },
     {"warning: record 1, rate 0, offset 88: Ind_letzter_Eintr is 0 but the rate table holds "
      "entries (rate 0 is \"DEM \"): the reader takes none of them, so no currency has a fixed "
      "rate"}},
    {"official_rate_inverted",
     [](steerfile::Record& r) { r.rates[0].Kurs_s4p7 = "+00005112920"; },
     {"warning: record 1, rate 0, offset 98: DEM rate 0.511292 is not the official 1.95583 (it "
      "looks inverted: euros per unit instead of units per euro)"}},
};

// The parameterized cases register under Changes/CheckFindings, so the plain TEST at the end can
// use the name CheckFindings without sharing this fixture.
class CheckFindings : public testing::TestWithParam<FindingCase> {};

TEST_P(CheckFindings, OneChangeGivesItsFindings) {
  const FindingCase& c = GetParam();
  std::vector<std::string> lines;
  for (const steerfile::Finding& finding :
       steerfile::CheckSteeringFile(testsupport::FileWith(c.change))) {
    lines.push_back(steerfile::FormatFinding(finding));
  }
  // The whole lists are compared, so an additional finding or a different order fails as well as a
  // missing one.
  EXPECT_EQ(lines, c.findings);
}

INSTANTIATE_TEST_SUITE_P(Changes, CheckFindings, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FindingCase>& info) {
                           // Uses the case's name instead of its index, so that a single case can
                           // be picked by a filter and adding a row does not rename the others.
                           return std::string(info.param.name);
                         });

// Twenty blanks are the 10-byte prefix and 10 more bytes, too few for the 24-byte header of a
// record, which is an error. Three bytes left over after a complete record are only a warning, so
// HasErrors stays false. The two summaries also check that a count of one takes the singular.
TEST(CheckFindings, FileAroundTheRecords) {
  const std::vector<steerfile::Finding> none = steerfile::CheckSteeringFile(std::string(20, ' '));
  ASSERT_EQ(none.size(), 1u);
  EXPECT_TRUE(steerfile::HasErrors(none));
  EXPECT_EQ(steerfile::SummarizeFindings(none), "1 error, 0 warnings");
  const std::vector<steerfile::Finding> tail =
      steerfile::CheckSteeringFile(testsupport::FileWith([](steerfile::Record&) {}) + "abc");
  EXPECT_FALSE(steerfile::HasErrors(tail));
  EXPECT_EQ(steerfile::SummarizeFindings(tail), "0 errors, 1 warning");
}

}  // namespace
