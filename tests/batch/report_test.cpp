// The summary as text and JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "batch/summary_report.h"

namespace {

// Adds one converted row by hand, without the converter, so a test fixes the decimals itself: the
// converted amount and its difference are taken as given and not checked against each other.
void AddRow(batch::Summary& summary, const char* from, const char* to, const char* amount,
            const char* converted, const char* diff) {
  // Both keys start zeroed and the copies stop one byte short of the array, so a terminator
  // remains; a longer code is cut silently.
  batch::CodeText f{}, t{};
  std::memcpy(f, from, std::min(std::strlen(from), sizeof f - 1));
  std::memcpy(t, to, std::min(std::strlen(to), sizeof t - 1));
  // Rows with the same two codes add to one entry, which is how the two DEM rows of the example
  // become one pair.
  batch::PairTotals& pair = summary.pairs[batch::PairKey(f, t)];
  ++pair.rows;
  // One buffer serves all three decimals, so each split must be added before the next one
  // overwrites it.
  batch::DecimalParts parts;
  batch::SplitDecimal(amount, parts);
  pair.amount.Add(parts);
  batch::SplitDecimal(converted, parts);
  pair.converted.Add(parts);
  batch::SplitDecimal(diff, parts);
  pair.round_diff.Add(parts);
  ++summary.rows_read;
  ++summary.rows_converted;
}

// The two DEM rows show the sums: 51.13 + 0.01 = 51.14, and -0.0008118804 - 0.0048870812 =
// -0.0056989616.
batch::Summary ExampleSummary() {
  batch::Summary summary;
  AddRow(summary, "DEM", "EUR", "100", "5113e-2", "-8118804e-10");
  AddRow(summary, "DEM", "EUR", "0.01", "1e-2", "-48870812e-10");
  AddRow(summary, "ATS", "EUR", "1", "7e-2", "-2728501e-10");
  // Fail leaves rows_read alone, so the three failed rows are counted here; with the three from
  // AddRow that makes 6.
  summary.rows_read += 3;
  summary.Fail(463, 4);
  summary.Fail(463, 7);
  summary.Fail(701, 9);
  return summary;
}

// Pairs come out ordered by code, ATS before DEM although DEM was added first, and failures of one
// code share an entry that lists their lines.
TEST(SummaryReportTest, Text) {
  EXPECT_EQ(batch::SummaryText(ExampleSummary()),
            "rows read 6, converted 3, failed 3\n"
            "failed 463 Rc02_MarktKursNull: 2 rows, a market rate the conversion needs is zero; "
            "lines 4, 7\n"
            "  a currency without a fixed rate at the row's date needs its market rate "
            "(--rate-from-column, --rate-to-column); balances dated before an accession convert "
            "with --date of the changeover day\n"
            "failed 701 Batch_AmountNotNumber: 1 rows, the amount is empty or not a decimal number "
            "of at most 64 characters; line 9\n"
            "pair ATS -> EUR: 1 rows, amount 1, converted 0.07, round_diff -0.0002728501\n"
            "pair DEM -> EUR: 2 rows, amount 100.01, converted 51.14, round_diff -0.0056989616\n");
}

// Decimals are written as strings, so a reader that parses numbers as doubles loses no digits.
// AddRow never sets converted_at_once or rounding_difference, and they appear as null.
TEST(SummaryReportTest, Json) {
  EXPECT_EQ(
      batch::SummaryJson(ExampleSummary()),
      "{\n"
      "  \"rows_read\": 6,\n"
      "  \"rows_converted\": 3,\n"
      "  \"rows_failed\": 3,\n"
      "  \"failures\": [\n"
      "    {\"code\": 463, \"name\": \"Rc02_MarktKursNull\", \"meaning\": \"a market rate the "
      "conversion needs is zero\", \"rows\": 2, \"first_lines\": [4, 7]},\n"
      "    {\"code\": 701, \"name\": \"Batch_AmountNotNumber\", \"meaning\": \"the amount is "
      "empty or not a decimal number of at most 64 characters\", \"rows\": 1, "
      "\"first_lines\": [9]}\n"
      "  ],\n"
      "  \"pairs\": [\n"
      "    {\"from\": \"ATS\", \"to\": \"EUR\", \"rows\": 1, \"amount\": \"1\", "
      "\"converted\": \"0.07\", \"round_diff\": \"-0.0002728501\", \"converted_at_once\": "
      "null, \"rounding_difference\": null},\n"
      "    {\"from\": \"DEM\", \"to\": \"EUR\", \"rows\": 2, \"amount\": \"100.01\", "
      "\"converted\": \"51.14\", \"round_diff\": \"-0.0056989616\", \"converted_at_once\": "
      "null, \"rounding_difference\": null}\n"
      "  ]\n"
      "}\n");
}

TEST(SummaryReportTest, EmptyRun) {
  EXPECT_EQ(batch::SummaryText({}), "rows read 0, converted 0, failed 0\n");
  EXPECT_EQ(batch::SummaryJson({}),
            "{\n  \"rows_read\": 0,\n  \"rows_converted\": 0,\n  \"rows_failed\": 0,\n"
            "  \"failures\": [],\n  \"pairs\": []\n}\n");
}

// Codes come from the ledger and may hold any byte.
TEST(SummaryReportTest, OddCodesStayReadableAndValidJson) {
  struct Case {
    const char* code;
    const char* text;
    const char* json;
  };
  const Case cases[] = {
      {"a\"b", "a\"b", "\"a\\\"b\""},
      {"\t\\", "\\x09\\x5c", "\"\\u0009\\\\\""},
      {"\xE2\x82\xAC", "\\xe2\\x82\\xac", "\"\xE2\x82\xAC\""},  // the euro sign, whole
      {"A\xE2\x82", "A\\xe2\\x82", "\"A\\ufffd\\ufffd\""},      // cut in the middle
      {"\xFF", "\\xff", "\"\\ufffd\""},
  };
  for (const Case& c : cases) {
    batch::Summary summary;
    AddRow(summary, c.code, "EUR", "1", "1e-2", "0e-10");
    const std::string text = batch::SummaryText(summary);
    // Searching up to the arrow, and in the JSON up to the comma, matches the whole code, so extra
    // bytes after it would fail too.
    EXPECT_NE(text.find(std::string("pair ") + c.text + " -> EUR"), std::string::npos) << text;
    const std::string json = batch::SummaryJson(summary);
    EXPECT_NE(json.find(std::string("\"from\": ") + c.json + ","), std::string::npos) << json;
  }
}

// Each (currency, date, side) is named once, at its first line, and only the
// first few are; chunks merged in input order keep that order.
TEST(SummaryReportTest, MissingRatesDistinctAndBounded) {
  batch::Summary first, second;
  first.Fail(463, 4);
  first.MissRate({"USD", "2001-12-31", true, 4});
  first.MissRate({"USD", "2001-12-31", true, 5});   // the same rate again
  first.MissRate({"USD", "2001-12-31", false, 6});  // the other side
  for (int i = 0; i < 6; ++i) {
    second.Fail(463, 10 + i);
    second.MissRate({"GBP", "2002-01-0" + std::to_string(i + 1), false, 10 + i});
  }
  second.MissRate({"USD", "2001-12-31", true, 20});
  first.Merge(second);
  // An assertion that ends the test here, since the indexing below would read past the end of a
  // shorter list.
  ASSERT_EQ(first.missing_rates.size(), batch::kMissingRatesKept);
  EXPECT_EQ(first.missing_rates[0].line, 4);
  EXPECT_EQ(first.missing_rates[1].line, 6);
  EXPECT_EQ(first.missing_rates[4].date, "2002-01-03");
  const std::string text = batch::SummaryText(first);
  // The flag passed to MissRate picks the column named: true gives rate_from, false rate_to.
  EXPECT_NE(text.find("  no market rate for USD at 2001-12-31 (line 4): give it in a rate_from "
                      "column (--rate-from-column names another)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("no market rate for USD at 2001-12-31 (line 6): give it in a rate_to column"),
            std::string::npos);
  // The fourth GBP date would be the sixth distinct rate and must not reach the text.
  EXPECT_EQ(text.find("2002-01-04"), std::string::npos);
}

}  // namespace
