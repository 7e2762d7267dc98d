// The date and time text routines.
#include "rdmirva/dates.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "tests/rdmirva/blocks.h"

namespace rdmirva_test {
namespace {

using namespace std::string_literals;

// Checks the date and time text routines with tables of cases that GoogleTest runs one by one. The
// number routine writes into a guarded buffer, and the display texts are built from a broken-down
// time and then packed. The comparison and phase tables each serve two tests, one passing the
// current date as packed text and one as a std::tm, so both forms must agree. Date and BrokenDown
// build these two forms from the same digits.
struct ItoACase {
  int32 in;
  int32 width;
  std::string out;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it has to stay beside the
// type.
void PrintTo(const ItoACase& c, std::ostream* os) {
  *os << "smalItoA(" << c.in << ", " << c.width << ") -> \"" << c.out << '"';
}

// "Of123In4", "OfMinus7In2".
std::string ItoAName(const testing::TestParamInfo<ItoACase>& info) {
  // Widened first because -INT_MIN does not fit into 32 bits; here it becomes 2147483648. The sign
  // is spelled out since a test name may hold only letters, digits and underscores.
  const int64_t in = info.param.in;
  return std::string("Of") + (in < 0 ? "Minus" : "") + std::to_string(in < 0 ? -in : in) + "In" +
         std::to_string(info.param.width);
}

class SmalItoA : public testing::TestWithParam<ItoACase> {};

// Written between guard bytes, which must stay as they are.
TEST_P(SmalItoA, WritesZeroFilledDigitsInsideItsWidthOnly) {
  const ItoACase& c = GetParam();
  std::string buffer = "<<" + std::string(c.width, '?') + ">>";
  char* out = buffer.data() + 2;
  EXPECT_EQ(smalItoA(c.in, out, c.width), out);
  EXPECT_EQ(buffer, "<<" + c.out + ">>");
}

// For -7 the last remainder is -7, and 48 - 7 is 41, the character ')'; the next one is 0 and
// gives '0'. INT_MIN ends in the remainder -8, so 40, which is '('. Width 0 writes nothing.
INSTANTIATE_TEST_SUITE_P(Dates, SmalItoA,
                         testing::Values(ItoACase{0, 2, "00"}, ItoACase{7, 2, "07"},
                                         ItoACase{5, 4, "0005"}, ItoACase{123, 4, "0123"},
                                         ItoACase{9999, 4, "9999"},
                                         // Out of range: the lowest digits that fit; a negative
                                         // value gives the characters 48 + its remainders.
                                         ItoACase{12345, 2, "45"}, ItoACase{10000, 4, "0000"},
                                         ItoACase{-7, 2, "0)"}, ItoACase{INT_MAX, 3, "647"},
                                         ItoACase{INT_MIN, 1, "("}, ItoACase{5, 0, ""}),
                         ItoAName);

// std::tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2. Weekday,
// day of the year and the daylight saving flag stay zero.
std::tm BrokenDown(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return tm;
}

// Takes any bytes, not only digits; a text shorter than the field is filled up with NULs and a
// longer one is cut.
tDate Date(std::string_view text) {
  tDate date;
  SetBytes(date, text);
  return date;
}

TEST(Dates, DisplayTextsAndPackedDateFromBrokenDownTime) {
  const std::tm tm = BrokenDown(2024, 3, 5, 9, 5, 7);
  tS0Date date;
  tS0Time time;
  tDate packed;
  // Filled with 'Q' beforehand, so a byte that a routine leaves unwritten shows in the comparisons
  // below.
  std::memset(&date, 'Q', sizeof date);
  std::memset(&time, 'Q', sizeof time);
  std::memset(&packed, 'Q', sizeof packed);

  EXPECT_EQ(GetFormTM_tS0Date(&tm, &date), &date);
  EXPECT_EQ(GetFromTM_tS0Time(&tm, &time), &time);
  // Packs from the display date, not from tm, so it must run after the call that fills date.
  EXPECT_EQ(tS0Date_to_tDate(&date, &packed), &packed);

  // The s suffix keeps the NULs inside the literal, so the two filler bytes behind the text are
  // compared too.
  EXPECT_EQ(Bytes(date), "05.03.2024\0\0"s);
  // Reading from Tag runs on through the whole date, because the separators are dots and the first
  // NUL stands after the year.
  EXPECT_STREQ(date.Tag, "05.03.2024");
  EXPECT_EQ(Bytes(time), "09:05:07\0\0"s);
  EXPECT_EQ(Bytes(packed), "20240305");
}

// result is 1 when comp is later than now, -1 when it is earlier and 0 on the same day. The dates
// are std::string so that they can hold NULs.
struct CompareCase {
  const char* name;
  std::string now;
  std::string comp;
  int32 result;
};

// Prints the name alone, since the dates may hold NULs and bytes that are not printable.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }

class CompareDates : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareDates, GivesSignOfCompMinusNow) {
  const CompareCase& c = GetParam();
  const tDate now = Date(c.now);
  const tDate comp = Date(c.comp);
  EXPECT_EQ(CompareDate_tDate_tDate(&now, &comp), c.result);
}

// The same comparisons against a broken-down time, where now is in digits.
TEST_P(CompareDates, AgainstBrokenDownTimeGivesTheSame) {
  const CompareCase& c = GetParam();
  // std::stoi throws on blanks, so the case with a blank now is skipped here and runs only in the
  // packed form.
  if (c.now.find_first_not_of("0123456789") != std::string::npos) GTEST_SKIP();
  // The last second of the day shows that the time does not count: SameDay must still give 0.
  const std::tm today = BrokenDown(std::stoi(c.now.substr(0, 4)), std::stoi(c.now.substr(4, 2)),
                                   std::stoi(c.now.substr(6, 2)), 23, 59, 59);
  const tDate comp = Date(c.comp);
  EXPECT_EQ(CompareDate_tm_tDate(&today, &comp), c.result);
}

// In YearBeforeMonth the month falls from 12 to 1 and the day from 31 to 1, yet the later year
// decides; MonthBeforeDay does the same one level down.
INSTANTIATE_TEST_SUITE_P(
    Dates, CompareDates,
    testing::Values(CompareCase{"DayAfter", "20010305", "20010306", 1},
                    CompareCase{"DayBefore", "20010305", "20010304", -1},
                    CompareCase{"SameDay", "20010305", "20010305", 0},
                    CompareCase{"YearBeforeMonth", "19991231", "20000101", 1},
                    CompareCase{"MonthBeforeDay", "20000131", "20000201", 1},
                    // A blank counts as the digit -16: the year -17776.
                    CompareCase{"BlanksEarlierThanEveryDigitDate", "00000101", "        ", -1},
                    CompareCase{"DigitsLaterThanBlanks", "        ", "00000101", 1},
                    // A NUL counts as -48; the year sum wraps in 16 bits to 12208.
                    CompareCase{"NulsLaterThanEveryDigitDate", "99991231", "\0\0\0\0\0\0\0\0"s, 1},
                    // 0x8D is -115 as a signed byte: the year sum -163000 wraps to
                    // -31928; read unsigned it would be 27464.
                    CompareCase{"BytesAreSigned", "20010305",
                                "\x8D"
                                "0000101",
                                -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Phase 1 lies before min, phase 2 runs from min to the day before max, and phase 3 starts on max
// itself.
struct PhaseCase {
  const char* name;
  std::string now;
  std::string min;
  std::string max;
  int32 phase;
};

void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class Phases : public testing::TestWithParam<PhaseCase> {};

TEST_P(Phases, WhereAmINowPlacesDateAgainstKeyDates) {
  const PhaseCase& c = GetParam();
  const tDate now = Date(c.now), min = Date(c.min), max = Date(c.max);
  EXPECT_EQ(WhereAmINow(&now, &min, &max), c.phase);
}

TEST_P(Phases, WhereAmITodayPlacesTodayTheSame) {
  const PhaseCase& c = GetParam();
  // Needs eight digits in now; unlike the comparison table, this one has no other kind, so nothing
  // is skipped.
  const std::tm today = BrokenDown(std::stoi(c.now.substr(0, 4)), std::stoi(c.now.substr(4, 2)),
                                   std::stoi(c.now.substr(6, 2)), 12);
  const tDate min = Date(c.min), max = Date(c.max);
  EXPECT_EQ(WhereAmIToday(&today, &min, &max), c.phase);
}

// Equal key dates leave no room for phase 2. With max before min, 20000101 is already past max but
// still gives 1, so min decides first; once min is reached, max has passed too and the phase is 3.
INSTANTIATE_TEST_SUITE_P(
    Dates, Phases,
    testing::Values(PhaseCase{"DayBeforeMin", "19981231", "19990101", "20020101", 1},
                    PhaseCase{"OnMin", "19990101", "19990101", "20020101", 2},
                    PhaseCase{"DayBeforeMax", "20011231", "19990101", "20020101", 2},
                    PhaseCase{"OnMax", "20020101", "19990101", "20020101", 3},
                    PhaseCase{"EqualKeyDatesBefore", "20001231", "20010101", "20010101", 1},
                    PhaseCase{"EqualKeyDatesOn", "20010101", "20010101", "20010101", 3},
                    PhaseCase{"MaxBeforeMinBefore", "19981231", "20020101", "19990101", 1},
                    PhaseCase{"MaxBeforeMinBetween", "20000101", "20020101", "19990101", 1},
                    PhaseCase{"MaxBeforeMinOnMin", "20020101", "20020101", "19990101", 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rdmirva_test
