// `data check` on steering-data files that each carry one fault, written
// by the tests with the file writer, compared with golden transcripts.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "rdmirva/file_records.h"
#include "steerfile/steerfile.h"
#include "tests/cli/golden.h"
#include "tests/cli/run_tool.h"
#include "tests/support/environment.h"
#include "tests/support/steering_records.h"

namespace {

using namespace std::string_literals;

using testsupport::CleanRecord;
using testsupport::MakeProject;
using testsupport::MakeRate;

using Fixture = std::function<std::string()>;

// The clean record changed by `change`.
Fixture With(const std::function<void(steerfile::Record&)>& change) {
  // `change` is captured by value, because the Fixture is stored in a table and outlives the
  // argument. The file's bytes are made only when the test calls the Fixture, not while the table
  // is initialised.
  return [change] { return testsupport::FileWith(change); };
}

struct CheckCase {
  const char* name;
  Fixture bytes;
};

void PrintTo(const CheckCase& test, std::ostream* out) { *out << test.name; }

// Fifty distinct rates: a full table.
std::vector<steerfile::Rate> FullTable() {
  std::vector<steerfile::Rate> rates;
  for (int k = 0; k < kKursTabEntries; ++k) {
    // The codes run from XAA over XAZ (k = 25) and XBA (k = 26), so none repeats; a repeated
    // currency would be a fault of its own.
    const std::string code = {'X', static_cast<char>('A' + k / 26),
                              static_cast<char>('A' + k % 26)};
    // A sign, four digits before the point and seven behind it: "+00010000000" is 1.0000000, just
    // as "+00019558300" is 1.95583.
    rates.push_back(MakeRate(code, "+00010000000", "19990101"));
  }
  return rates;
}

// Entries change the clean record in one respect, so that the transcript shows the report of that
// fault. The "clean" entry changes nothing and gives the report to compare the others with.
const CheckCase kCases[] = {
    {"clean", With([](steerfile::Record&) {})},
    // Counts and lengths.
    {"reclen_not_digits", With([](steerfile::Record& r) { r.recLEN = "    3418"; })},
    {"reclen_below_header", With([](steerfile::Record& r) { r.recLEN = "00000010"; })},
    {"reclen_past_end", With([](steerfile::Record& r) { r.recLEN = "00009999"; })},
    {"reclen_shorter_than_fields", With([](steerfile::Record& r) { r.nProjs = "0002"; })},
    {"nprojs_not_digits", With([](steerfile::Record& r) { r.nProjs = "1   "; })},
    {"nprojs_zero", With([](steerfile::Record& r) { r.nProjs = "0000"; })},
    {"ind_not_digits", With([](steerfile::Record& r) { r.Ind_letzter_Eintr = " 2"; })},
    {"ind_above_50", With([](steerfile::Record& r) {
       // With a full table, 51 lies beyond the table itself and not merely beyond the entries in
       // use.
       r.rates = FullTable();
       r.Ind_letzter_Eintr = "51";
     })},
    {"record_over_read_buffer", With([](steerfile::Record& r) {
       // The record grows by five project entries, with distinct names so that no project is
       // repeated.
       for (const char* name : {"APP1", "APP2", "APP3", "APP4", "APP5"}) {
         r.projects.push_back(MakeProject(name));
       }
     })},
    // Separators.
    {"separator_in_data_field",
     With([](steerfile::Record& r) { r.projects[0].Pref_Test = "AB;CD"; })},
    {"separator_in_reserved_field", With([](steerfile::Record& r) { r.rates[1].Reserve = "x;y"; })},
    {"separator_field_without_separator", With([](steerfile::Record& r) { r.rates[0].s2 = "xx"; })},
    {"separator_pair_begins_with_nul", With([](steerfile::Record& r) { r.s1 = "\0;"s; })},
    // Rates and dates.
    {"rate_not_sign_and_digits",
     With([](steerfile::Record& r) { r.rates[0].Kurs_s4p7 = "1.95583"; })},
    {"rate_more_than_six_figures", With([](steerfile::Record& r) {
       // "+00012345678" is 1.2345678, eight figures where six are allowed. It goes into a new XEU
       // entry because changing the DEM rate would also make it differ from the official one.
       r.rates.push_back(MakeRate("XEU", "+00012345678", "19990101"));
     })},
    {"date_not_calendar", With([](steerfile::Record& r) {
       // One bad date in a rate and one in a project, so both tables are covered: 30 February, and
       // a month 13.
       r.rates[1].Beitritts_Datum = "19990230";
       r.projects[0].StichTag_Geb_Euro = "20011301";
     })},
    {"currency_twice", With([](steerfile::Record& r) {
       // The rate is the right one for DEM, which leaves the repeated code as the fault.
       r.rates.push_back(MakeRate("DEM", "+00019558300", "20010101"));
     })},
    {"key_dates_out_of_order", With([](steerfile::Record& r) {
       // The first date is later than the second; the next case sets both to the same day, the
       // boundary between right and wrong order.
       r.projects[0] = MakeProject("        ", "20020101", "19990101");
     })},
    {"key_dates_equal", With([](steerfile::Record& r) {
       r.projects[0] = MakeProject("        ", "20020101", "20020101");
     })},
    {"no_blank_project", With([](steerfile::Record& r) { r.projects = {MakeProject("APP1")}; })},
    // Rates other than the official ones.
    {"official_rate_inverted",
     With([](steerfile::Record& r) { r.rates[0].Kurs_s4p7 = "+00005112920"; })},
    {"official_rate_cut",
     With([](steerfile::Record& r) { r.rates[0].Kurs_s4p7 = "+00019558000"; })},
    {"official_rate_wrong",
     With([](steerfile::Record& r) { r.rates[1].Kurs_s4p7 = "+19000000000"; })},
    // The file around the records.
    {"bytes_behind_last_record", [] { return steerfile::Serialize({CleanRecord()}) + "abc"; }},
    {"no_record", [] { return std::string(20, ' '); }},
};

class CheckGolden : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckGolden, ReportsTheFault) {
  const CheckCase& test = GetParam();
  testsupport::TempDir tmp;
  // The file is named after the case, and this name is part of the arguments that go into the
  // transcript.
  const std::string path = (tmp.path() / (std::string(test.name) + ".dat")).string();
  testsupport::WriteFile(path, test.bytes());
  const std::vector<std::string> args = {"data", "check", path};
  // The path comes from the temporary directory, so no working directory has to be set.
  const clitest::RunResult result = clitest::RunTool(args);
  // The prefix keeps these golden files apart from those of `data build`, which has a case named
  // no_blank_project as well.
  clitest::ExpectGolden("check_" + std::string(test.name),
                        clitest::Transcript(args, result, clitest::PathNames(tmp.path())));
}

INSTANTIATE_TEST_SUITE_P(DataCheck, CheckGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           // gtest requires these names to be unique within the table and free of
                           // blanks and hyphens.
                           return std::string(info.param.name);
                         });

}  // namespace
