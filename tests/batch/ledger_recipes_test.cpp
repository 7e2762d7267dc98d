// Ledgers as accountants export them, converted with the options of the
// README's recipes: a Bulgarian export (UTF-8 with BOM, CRLF, Cyrillic
// header, decimal comma, dd.mm.yyyy), a German ERP journal (WINDOWS-1252
// header, trailing minus) and a Croatian opening balance (space grouping,
// ISO dates, dated the changeover day). Each output and summary is compared
// byte for byte with the one kept beside the ledger, which were checked by
// hand against the changeover rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_tool.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;

struct Recipe {
  const char* name;    // the expected files are NAME.out.csv, NAME.summary.json
  const char* ledger;  // in tests/batch/ledgers
  std::vector<std::string> options;
};

void PrintTo(const Recipe& r, std::ostream* out) { *out << r.name; }

const std::vector<std::string> kBulgarian = {"--skip-rows",   "1",        "--skip-footer",   "1",
                                             "--decimal",     ",",        "--thousands",     ".",
                                             "--date-format", "%d.%m.%Y", "--amount-column", "Сума",
                                             "--from-column", "Валута",   "--date-column",   "Дата",
                                             "--to",          "EUR"};

std::vector<std::string> With(std::vector<std::string> options,
                              const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  return options;
}

const Recipe kRecipes[] = {
    {"bulgarian", "bulgarian.csv", kBulgarian},
    {"bulgarian-payments", "bulgarian.csv", With(kBulgarian, {"--rounding", "bg-payments"})},
    {"german",
     "german.csv",
     {"--encoding",
      "WINDOWS-1252",
      "--skip-rows",
      "1",
      "--skip-footer",
      "1",
      "--decimal",
      ",",
      "--thousands",
      ".",
      "--date-format",
      "%d.%m.%Y",
      "--amount-column",
      "betrag",
      "--from-column",
      "Währung",
      "--date-column",
      "Buchungsdatum",
      "--to",
      "EUR"}},
    {"croatian",
     "croatian.csv",
     {"--skip-rows", "1", "--skip-footer", "1", "--thousands", "space", "--amount-column", "Iznos",
      "--from-column", "Valuta", "--date-format", "%Y-%m-%d", "--date", "2023-01-01", "--to",
      "EUR"}},
};

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class LedgerRecipe : public ::testing::TestWithParam<Recipe> {};

TEST_P(LedgerRecipe, ConvertsAsKept) {
  const Recipe& recipe = GetParam();
  const fs::path folder = clitest::SourceDir() / "tests" / "batch" / "ledgers";
  testsupport::TempDir tmp;
  const fs::path out = tmp.path() / "out.csv";
  const fs::path summary = tmp.path() / "summary.json";
  std::vector<std::string> args = {
      "batch",  (folder / recipe.ledger).string(), out.string(), "--jobs",        "2",
      "--data", clitest::BundledData().string(),   "--summary",  summary.string()};
  args.insert(args.end(), recipe.options.begin(), recipe.options.end());
  const clitest::RunResult result = clitest::RunTool(args);
  EXPECT_EQ(result.status, 1) << "each ledger has rows that fail\n" << result.err;
  EXPECT_EQ(Bytes(out), Bytes(folder / (std::string(recipe.name) + ".out.csv")));
  EXPECT_EQ(Bytes(summary), Bytes(folder / (std::string(recipe.name) + ".summary.json")));
}

INSTANTIATE_TEST_SUITE_P(Ledgers, LedgerRecipe, ::testing::ValuesIn(kRecipes),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
