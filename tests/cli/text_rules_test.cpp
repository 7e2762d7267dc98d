// The text rules under the tool: rates between decimal text and the file's
// rate text, calendar dates, and the strict reading of numbers from the command line.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/command_args.h"
#include "steerfile/calendar_date.h"
#include "steerfile/rate_text.h"

namespace {

// Serves both directions: a null kurs marks a decimal to be refused, and a null decimal marks a
// kurs to be refused.
struct KursCase {
  const char* decimal;
  const char* kurs;  // nullptr: refused
};

TEST(RateText, DecimalToKursFitsFourAndSevenPlaces) {
  const KursCase kCases[] = {
      {"1.95583", "+00019558300"},
      {"1936.27", "+19362700000"},
      {"0.787564", "+00007875640"},
      {"340.750", "+03407500000"},
      {"+2.5", "+00025000000"},
      {"0009999.9999999000", "+99999999999"},
      {".5", "+00005000000"},
      {"7.", "+00070000000"},
      {"0.0000001", "+00000000001"},
      {"10000", nullptr},       // five integer digits
      {"1.00000001", nullptr},  // eight decimals
      {"0", nullptr},
      {"0.000", nullptr},  // zero is no fixed rate
      {"-1.5", nullptr},
      {"1,5", nullptr},
      {"1.2.3", nullptr},
      {".", nullptr},
      {"", nullptr},
      {"1e3", nullptr},
      {" 1", nullptr},
  };
  for (const KursCase& test : kCases) {
    std::string why;
    const std::optional<std::string> kurs = steerfile::KursFromDecimal(test.decimal, why);
    if (test.kurs == nullptr) {
      EXPECT_FALSE(kurs) << test.decimal << " gave " << kurs.value_or("");
      // A refusal must also give its reason in why.
      EXPECT_FALSE(why.empty()) << test.decimal;
    } else {
      EXPECT_EQ(kurs, std::optional<std::string>(test.kurs)) << test.decimal << ": " << why;
    }
  }
}

// Zero is readable here with either sign, although KursFromDecimal refuses it. The refused texts
// have ten or twelve digits instead of eleven, a space in place of the sign, or a letter among the
// digits.
TEST(RateText, KursToDecimalDropsPaddingZeros) {
  const KursCase kCases[] = {
      {"1.95583", "+00019558300"}, {"340.75", "+03407500000"}, {"1", "+00010000000"},
      {"0", "+00000000000"},       {"0", "-00000000000"},      {"-2.5", "-00025000000"},
      {nullptr, "+0001955830"},    {nullptr, "+000195583000"}, {nullptr, " 00019558300"},
      {nullptr, "+0001955830x"},
  };
  for (const KursCase& test : kCases) {
    const std::optional<std::string> decimal = steerfile::DecimalFromKurs(test.kurs);
    if (test.decimal == nullptr) {
      EXPECT_FALSE(decimal) << test.kurs;
    } else {
      EXPECT_EQ(decimal, std::optional<std::string>(test.decimal)) << test.kurs;
    }
  }
}

// Zeros between the outer digits count: 03407500000 runs from 3 to 5 as 34075, which makes five
// figures.
TEST(RateText, SignificantFiguresRunFromFirstToLastNonZeroDigit) {
  EXPECT_EQ(steerfile::SignificantFigures("+00000000000"), 0);
  EXPECT_EQ(steerfile::SignificantFigures("+03407500000"), 5);  // 340.750
  EXPECT_EQ(steerfile::SignificantFigures("+19362700000"), 6);
  EXPECT_EQ(steerfile::SignificantFigures("+00007875640"), 6);
  EXPECT_EQ(steerfile::SignificantFigures("+10000000001"), 11);
}

// 2000 is a leap year because 400 divides it, 1900 is not. Year 0000 is refused, and so is any
// text that is not eight digits.
TEST(CalendarDate, MonthLengthsAndLeapYears) {
  const std::pair<const char*, bool> kCases[] = {
      {"19990101", true},  {"99991231", true},  {"20240229", true},  {"20000229", true},
      {"19000229", false}, {"20230229", false}, {"20240431", false}, {"20241301", false},
      {"20240100", false}, {"00000101", false}, {"2024010", false},  {"2024-1-1", false},
      {"        ", false},
  };
  for (const auto& [date, valid] : kCases)
    EXPECT_EQ(steerfile::IsCalendarDate(date), valid) << date;
}

TEST(DecimalArgument, WholeTextMustBeANumber) {
  const std::pair<const char*, double> kNumbers[] = {
      {"100", 100}, {"-100", -100}, {"+1.5", 1.5},    {".5", 0.5},
      {"5.", 5},    {"1e3", 1000},  {"2.5E-1", 0.25}, {"0", 0},
  };
  for (const auto& [text, value] : kNumbers) {
    EXPECT_EQ(cli::ParseDecimalArgument(text), std::optional<double>(value)) << text;
  }
  // Several of these would pass a plain strtod, which skips leading blanks and reads 0x10, inf and
  // nan. 1e999 is refused as out of range rather than turned into infinity.
  for (const char* text : {"", "abc", "12,50", "1 000", " 100", "100 ", "0x10", "inf", "nan", "1e",
                           "1e+", ".", "+", "--1", "1e999"}) {
    EXPECT_FALSE(cli::ParseDecimalArgument(text)) << text;
  }
}

}  // namespace
