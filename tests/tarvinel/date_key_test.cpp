// The key of a booking-date text, against the byte-wise reading of it: the
// first eight characters up to a NUL, NULs behind them.
#include "tarvinel/date_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// One text with the key it must give. names_date is the expected return value of CutDateKey: false
// for an empty key, eight zeros or eight nines, true for the other texts here, even those that are
// no calendar date.
struct KeyCase {
  const char* name;
  std::string text;
  std::string key;  // eight bytes
  bool names_date;
};

// gtest finds this by argument-dependent lookup and prints the case name instead of texts with
// NULs and high bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class DateKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(DateKeyTest, CutsAsStrncpyWould) {
  const KeyCase& c = GetParam();
  tarvinel::DateKey key;
  // Filled with a letter no expected key contains, so that a byte CutDateKey leaves unwritten
  // shows in the comparison.
  std::memset(key, 'Q', sizeof key);
  EXPECT_EQ(tarvinel::CutDateKey(c.text, key), c.names_date);
  // Built with an explicit length, so the comparison covers the NULs inside the key and the
  // terminator behind the eighth byte.
  EXPECT_EQ(std::string(key, sizeof key), c.key + '\0');
}

// The s suffix keeps embedded NULs, where a plain literal would end at the first. "2001\0" and
// "231" are separate literals because "\0231" would read as the octal escape \023 followed by 1.
INSTANTIATE_TEST_SUITE_P(Texts, DateKeyTest,
                         testing::Values(KeyCase{"Date", "20011231", "20011231", true},
                                         KeyCase{"LongerIsCut", "2001123199", "20011231", true},
                                         KeyCase{"Shorter", "2001", "2001\0\0\0\0"s, true},
                                         KeyCase{"NulEndsIt",
                                                 "2001\0"
                                                 "231"s,
                                                 "2001\0\0\0\0"s, true},
                                         KeyCase{"OneAfterNul", "20\0\x01\x01\x01\x01\x01"s,
                                                 "20\0\0\0\0\0\0"s, true},
                                         KeyCase{"HighBytes", "\x80\xff\x01\x7f\x80\x81\xfe\x02"s,
                                                 "\x80\xff\x01\x7f\x80\x81\xfe\x02"s, true},
                                         KeyCase{"Empty", "", "\0\0\0\0\0\0\0\0"s, false},
                                         KeyCase{"LeadingNul",
                                                 "\0"
                                                 "0011231"s,
                                                 "\0\0\0\0\0\0\0\0"s, false},
                                         KeyCase{"Zeros", "00000000", "00000000", false},
                                         KeyCase{"Nines", "999999991", "99999999", false},
                                         KeyCase{"ShortZeros", "0000000", "0000000\0"s, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DateKeyToday, ResolvesANamelessTextToToday) {
  tarvinel::DateKey today;
  tarvinel::DateKey key;
  ASSERT_TRUE(tarvinel::TodayKey(today));
  ASSERT_TRUE(tarvinel::ResolveDateKey("99999999", key));
  // A day may turn between the two calls; then both are the later day.
  if (std::string(key) != today) {
    // Taken after the key was resolved, so it catches up if midnight fell between the first two
    // calls.
    ASSERT_TRUE(tarvinel::TodayKey(today));
  }
  EXPECT_STREQ(key, today);
  // A text that names a date does not become today; it is only cut to eight characters, which
  // drops the x.
  ASSERT_TRUE(tarvinel::ResolveDateKey("19990101x", key));
  EXPECT_STREQ(key, "19990101");
}

}  // namespace
