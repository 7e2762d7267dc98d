// The progress line of a long run on a terminal.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(ProgressTest, Format) {
  EXPECT_EQ(cli::FormatProgress(1250000, 2.0, 37, 100), "1250000 rows, 625000 rows/s, 37%");
  EXPECT_EQ(cli::FormatProgress(10, 0.5, 5, std::nullopt), "10 rows, 20 rows/s");
  // With no time elapsed and a total of 0, both the rate and the percentage are left out, as each
  // would divide by zero.
  EXPECT_EQ(cli::FormatProgress(0, 0.0, 0, 0), "0 rows");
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
  // The clock is a function reading now, so the test moves time by assignment and never sleeps.
  cli::ProgressLine line(terminal, 1000, [&now] { return now; });
  now = 0.9;
  line.Update(100, 100);
  line.Finish();
  EXPECT_EQ(ReadAll(terminal), "");

  cli::ProgressLine slow(terminal, 1000, [&now] { return now; });
  now = 2.0;
  slow.Update(1000000, 500);
  now = 2.1;  // too soon for another line
  slow.Update(1000001, 501);
  now = 4.0;
  slow.Update(10, 1000);
  slow.Finish();
  // Rates divide by the clock's reading, not by the time since construction: 1000000 rows at 2.0
  // give 500000. The first line has 32 characters and the second 23, so 9 spaces cover the rest;
  // Finish blanks all 32.
  EXPECT_EQ(ReadAll(terminal),
            "\r1000000 rows, 500000 rows/s, 50%"
            "\r10 rows, 2 rows/s, 100%" +
                std::string(9, ' ') + "\r" + std::string(32, ' ') + "\r");
  std::fclose(terminal);
}

}  // namespace
