// The summary as text and JSON, the progress line, and the output file that
// appears whole or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "batch/progress_line.h"
#include "batch/replacing_file.h"
#include "batch/summary_report.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;

void AddRow(batch::Summary& summary, const char* from, const char* to, const char* amount,
            const char* converted, const char* diff) {
  batch::CodeText f{}, t{};
  std::memcpy(f, from, std::min(std::strlen(from), sizeof f - 1));
  std::memcpy(t, to, std::min(std::strlen(to), sizeof t - 1));
  batch::PairTotals& pair = summary.pairs[batch::PairKey(f, t)];
  ++pair.rows;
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

batch::Summary ExampleSummary() {
  batch::Summary summary;
  AddRow(summary, "DEM", "EUR", "100", "5113e-2", "-8118804e-10");
  AddRow(summary, "DEM", "EUR", "0.01", "1e-2", "-48870812e-10");
  AddRow(summary, "ATS", "EUR", "1", "7e-2", "-2728501e-10");
  summary.rows_read += 3;
  summary.failures[463] = 2;
  summary.failures[701] = 1;
  return summary;
}

TEST(SummaryReportTest, Text) {
  EXPECT_EQ(batch::SummaryText(ExampleSummary()),
            "rows read 6, converted 3, failed 3\n"
            "failed 463 Rc02_MarktKursNull: 2 rows\n"
            "failed 701 Batch_AmountNotNumber: 1 rows\n"
            "pair ATS -> EUR: 1 rows, amount 1, converted 0.07, round_diff -0.0002728501\n"
            "pair DEM -> EUR: 2 rows, amount 100.01, converted 51.14, round_diff -0.0056989616\n");
}

TEST(SummaryReportTest, Json) {
  EXPECT_EQ(batch::SummaryJson(ExampleSummary()),
            "{\n"
            "  \"rows_read\": 6,\n"
            "  \"rows_converted\": 3,\n"
            "  \"rows_failed\": 3,\n"
            "  \"failures\": [\n"
            "    {\"code\": 463, \"name\": \"Rc02_MarktKursNull\", \"rows\": 2},\n"
            "    {\"code\": 701, \"name\": \"Batch_AmountNotNumber\", \"rows\": 1}\n"
            "  ],\n"
            "  \"pairs\": [\n"
            "    {\"from\": \"ATS\", \"to\": \"EUR\", \"rows\": 1, \"amount\": \"1\", "
            "\"converted\": \"0.07\", \"round_diff\": \"-0.0002728501\"},\n"
            "    {\"from\": \"DEM\", \"to\": \"EUR\", \"rows\": 2, \"amount\": \"100.01\", "
            "\"converted\": \"51.14\", \"round_diff\": \"-0.0056989616\"}\n"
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
    EXPECT_NE(text.find(std::string("pair ") + c.text + " -> EUR"), std::string::npos) << text;
    const std::string json = batch::SummaryJson(summary);
    EXPECT_NE(json.find(std::string("\"from\": ") + c.json + ","), std::string::npos) << json;
  }
}

TEST(ProgressTest, Format) {
  EXPECT_EQ(batch::FormatProgress(1250000, 2.0, 37, 100), "1250000 rows, 625000 rows/s, 37%");
  EXPECT_EQ(batch::FormatProgress(10, 0.5, 5, std::nullopt), "10 rows, 20 rows/s");
  EXPECT_EQ(batch::FormatProgress(0, 0.0, 0, 0), "0 rows");
}

std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(ProgressTest, NothingForTheFirstSecondThenRewrittenInPlace) {
  std::FILE* terminal = std::tmpfile();
  double now = 0.0;
  batch::ProgressLine line(terminal, 1000, [&now] { return now; });
  now = 0.9;
  line.Update(100, 100);
  line.Finish();
  EXPECT_EQ(ReadAll(terminal), "");

  batch::ProgressLine slow(terminal, 1000, [&now] { return now; });
  now = 2.0;
  slow.Update(1000000, 500);
  now = 2.1;  // too soon for another line
  slow.Update(1000001, 501);
  now = 4.0;
  slow.Update(10, 1000);
  slow.Finish();
  EXPECT_EQ(ReadAll(terminal),
            "\r1000000 rows, 500000 rows/s, 50%"
            "\r10 rows, 2 rows/s, 100%" +
                std::string(9, ' ') + "\r" + std::string(32, ' ') + "\r");
  std::fclose(terminal);
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ReplacingFileTest, CommitReplacesTheOldFile) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "out.csv";
  testsupport::WriteFile(path, "old");
  {
    batch::ReplacingFile file(path.string());
    ASSERT_NE(file.file(), nullptr) << file.error();
    std::fputs("new", file.file());
    EXPECT_EQ(FileText(path), "old");
    ASSERT_TRUE(file.Commit()) << file.error();
  }
  EXPECT_EQ(FileText(path), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplacingFileTest, WithoutCommitNothingIsLeft) {
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "out.csv";
  {
    batch::ReplacingFile file(path.string());
    ASSERT_NE(file.file(), nullptr);
    std::fputs("half", file.file());
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ReplacingFileTest, UnwritableDirectoryIsReported) {
  testsupport::TempDir dir;
  batch::ReplacingFile file((dir.path() / "missing" / "out.csv").string());
  EXPECT_EQ(file.file(), nullptr);
  EXPECT_NE(file.error().find("cannot create"), std::string::npos) << file.error();
  EXPECT_FALSE(file.Commit());
}

}  // namespace
