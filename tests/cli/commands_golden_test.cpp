// Typical and failing calls of each subcommand on the bundled euro data,
// compared with their golden transcripts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/cli/golden.h"
#include "tests/cli/run_tool.h"
#include "tests/support/environment.h"

namespace {

// Runs the command-line tool once per table entry and compares the transcript of the call with a
// golden file. The table holds arguments with placeholders; the test body turns these into real
// paths, runs the tool in a temporary directory of its own under a fixed time zone, and passes the
// expanded arguments and the result on to the golden comparison. An entry's name serves both as
// golden file and as test name, so renaming an entry means renaming its transcript too.
struct GoldenCase {
  const char* name;               // the golden file
  std::vector<std::string> args;  // "$DATA" is the bundled file, "$TMP" the test's directory
};

// Names the case in test listings (the default prints its bytes).
void PrintTo(const GoldenCase& test, std::ostream* out) { *out << test.name; }

// Names must be unique and made of letters, digits and underscores, because gtest takes them as
// parameter names. The conversions meant to get as far as the data file give --date, so their
// transcripts do not hang on a default date; the convert entries without it have unusable or
// missing arguments, or ask for help.
const GoldenCase kCases[] = {
    // convert: the fixed rates, triangulation, whole units, market rates.
    {"convert_dem_eur", {"convert", "100", "DEM", "EUR", "--date", "20240101", "--data", "$DATA"}},
    {"convert_bgn_eur_2026",
     {"convert", "100", "BGN", "EUR", "--date", "20260315", "--data", "$DATA"}},
    {"convert_eur_itl_whole_units",
     {"convert", "1000", "EUR", "ITL", "--date", "20240101", "--data", "$DATA"}},
    {"convert_dem_frf_through_euro",
     {"convert", "100", "DEM", "FRF", "--date", "20240101", "--data", "$DATA"}},
    {"convert_negative_amount",
     {"convert", "-100", "DEM", "EUR", "--date", "20240101", "--data", "$DATA"}},
    {"convert_exponent_amount",
     {"convert", "1e3", "DEM", "EUR", "--date", "20240101", "--data", "$DATA"}},
    {"convert_market_rate",
     {"convert", "100", "USD", "EUR", "--date", "20240101", "--rate-from", "1.1", "--data",
      "$DATA"}},
    {"convert_json",
     {"convert", "100", "DEM", "EUR", "--date", "20240101", "--json", "--data", "$DATA"}},
    // convert: failures of the library, with code and name.
    {"convert_bgn_before_accession",
     {"convert", "100", "BGN", "EUR", "--date", "20251231", "--data", "$DATA"}},
    {"convert_before_dual_period",
     {"convert", "100", "DEM", "EUR", "--date", "19981231", "--data", "$DATA"}},
    // A currency without a fixed rate and no market rate is refused, never 0.00.
    {"convert_no_market_rate",
     {"convert", "100", "EUR", "USD", "--date", "20240101", "--data", "$DATA"}},
    {"convert_no_market_rates_exact",
     {"convert", "100", "USD", "GBP", "--date", "20240101", "--exact", "--data", "$DATA"}},
    {"convert_json_failure",
     {"convert", "100", "USD", "EUR", "--date", "20240101", "--json", "--data", "$DATA"}},
    {"convert_missing_file",
     {"convert", "100", "DEM", "EUR", "--date", "20240101", "--data", "$TMP/NONE.DAT"}},
    // convert: unusable arguments.
    {"convert_amount_not_a_number", {"convert", "12,50", "DEM", "EUR", "--data", "$DATA"}},
    {"convert_amount_empty", {"convert", "", "DEM", "EUR", "--data", "$DATA"}},
    {"convert_amount_out_of_range", {"convert", "1e999", "DEM", "EUR", "--data", "$DATA"}},
    {"convert_code_lower_case", {"convert", "100", "dem", "EUR", "--data", "$DATA"}},
    {"convert_code_too_long", {"convert", "100", "DEMX", "EUR", "--data", "$DATA"}},
    {"convert_date_not_calendar",
     {"convert", "100", "DEM", "EUR", "--date", "20240230", "--data", "$DATA"}},
    {"convert_rate_not_a_number",
     {"convert", "100", "USD", "EUR", "--rate-from", "x", "--data", "$DATA"}},
    {"convert_missing_argument", {"convert", "100", "DEM"}},
    {"convert_help", {"convert", "--help"}},
    // rates.
    {"rates_2024", {"rates", "--date", "20240101", "--data", "$DATA"}},
    {"rates_2026", {"rates", "--date", "20260101", "--data", "$DATA"}},
    {"rates_before_dual_period", {"rates", "--date", "19981231", "--data", "$DATA"}},
    {"rates_bad_date", {"rates", "--date", "2024-01-01", "--data", "$DATA"}},
    {"rates_missing_file", {"rates", "--date", "20240101", "--data", "$TMP/NONE.DAT"}},
    // data show and check on the bundled file.
    {"data_show_euro", {"data", "show", "$DATA"}},
    {"data_show_toml_euro", {"data", "show", "--toml", "$DATA"}},
    {"data_show_missing_file", {"data", "show", "$TMP/NONE.DAT"}},
    {"data_check_euro", {"data", "check", "$DATA"}},
    {"data_check_missing_file", {"data", "check", "$TMP/NONE.DAT"}},
    // The command line as a whole.
    {"no_subcommand", {}},
    {"unknown_subcommand", {"convertt", "100", "DEM", "EUR"}},
    {"data_without_subcommand", {"data"}},
    {"help", {"--help"}},
};

class CommandGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(CommandGolden, MatchesTranscript) {
  const GoldenCase& test = GetParam();
  testsupport::TempDir tmp;
  std::vector<std::string> args;
  // Taken by value, because the placeholders are replaced in place and the table is const.
  for (std::string arg : test.args) {
    // "$DATA" has to be the whole argument, while "$TMP" only has to begin it.
    if (arg == "$DATA") arg = clitest::BundledData().string();
    // rfind with position 0 can match at the beginning only. "$TMP/NONE.DAT" loses its first 4
    // characters and becomes the temporary path followed by "/NONE.DAT"; the test writes nothing
    // there, so that file is missing as the case needs.
    if (arg.rfind("$TMP", 0) == 0) arg = tmp.path().string() + arg.substr(4);
    args.push_back(arg);
  }
  clitest::RunOptions options;
  options.cwd = tmp.path();
  // Keeps output that depends on local time the same on machines in different zones.
  options.env["TZ"] = "UTC";
  const clitest::RunResult result = clitest::RunTool(args, options);
  // The expanded arguments hold a temporary path that changes from run to run, so PathNames is
  // built from the same directory.
  clitest::ExpectGolden(test.name,
                        clitest::Transcript(args, result, clitest::PathNames(tmp.path())));
}

INSTANTIATE_TEST_SUITE_P(Tool, CommandGolden, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           // Without this generator gtest would number the cases, and an entry
                           // inserted in the middle would rename those behind it.
                           return std::string(info.param.name);
                         });

}  // namespace
