#include "tarvinel/decimal_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/tarvinel/exact_fixed.h"

namespace {

using tarvinel::FormatFixed;
using tarvinel::FormatInteger;
using tarvinel::ParseDecimalPrefix;
using tarvinel::RoundToInteger;
using tarvinel::RoundToThousandths;

std::string Fixed(double x, int decimals) {
  char text[400];
  const int length = FormatFixed(x, decimals, text, sizeof text);
  return length < 0 ? "<too long>" : std::string(text, length);
}

double ReadBack(const std::string& text) {
  return ParseDecimalPrefix(text.data(), text.data() + text.size());
}

// What the conversion's "%.3f then read back" step must give for x.
double ReferenceThousandths(double x) { return ReadBack(reference::ExactFixed(x, 3)); }

bool SameDouble(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Checks every routine against the reference for one value.
void ExpectMatchesReference(double x) {
  SCOPED_TRACE(Fixed(x, tarvinel::kMaxDecimals));
  EXPECT_EQ(Fixed(x, 0), reference::ExactFixed(x, 0));
  EXPECT_EQ(Fixed(x, 3), reference::ExactFixed(x, 3));
  EXPECT_TRUE(SameDouble(RoundToThousandths(x), ReferenceThousandths(x)))
      << RoundToThousandths(x) << " vs " << ReferenceThousandths(x);
  EXPECT_TRUE(SameDouble(RoundToInteger(x), ReadBack(reference::ExactFixed(x, 0))));
}

struct Case {
  double value;
  int decimals;
  const char* text;
};

TEST(FixedRounding, HalvesGoAwayFromZero) {
  const Case cases[] = {
      {12.5, 0, "13"},      {-12.5, 0, "-13"},
      {0.5, 0, "1"},        {-0.5, 0, "-1"},
      {2.5, 0, "3"},        {9.5, 0, "10"},
      {99.5, 0, "100"},     {-999.5, 0, "-1000"},
      {0.0625, 3, "0.063"}, {-0.0625, 3, "-0.063"},
      {0.1875, 3, "0.188"}, {9.9995, 3, "9.999"},
      {0.9375, 3, "0.938"}, {999.9995117187500, 3, "1000.000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value;
  }
}

TEST(FixedRounding, NonTiesRoundToNearestOnTheExactValue) {
  const Case cases[] = {
      // 2.675 is 2.67499999999999982236431605997495353221893310546875.
      {2.675, 2, "2.67"},
      // 1.0005 lies below its decimal text, 1.0015 above it.
      {1.0005, 3, "1.000"},
      {1.0015, 3, "1.002"},
      {0.4999999999999999, 0, "0"},
      {-0.4, 0, "-0"},
      {0.0, 3, "0.000"},
      {-0.0, 0, "-0"},
      {1e22, 0, "10000000000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fixed(c.value, c.decimals), c.text) << c.value;
  }
}

TEST(FixedRounding, TextThatDoesNotFitWritesNothing) {
  char text[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(FormatFixed(1234.0, 0, text, sizeof text), -1);
  EXPECT_EQ(text[0], 'x');
  EXPECT_EQ(FormatFixed(123.0, 0, text, sizeof text), 3);
  EXPECT_STREQ(text, "123");
  EXPECT_EQ(FormatInteger(-100.0, text, sizeof text), -1);
  EXPECT_EQ(FormatInteger(-10.0, text, sizeof text), 3);
  EXPECT_STREQ(text, "-10");
}

TEST(FixedRounding, IntegerTextsMatchTheExactExpansion) {
  for (double x :
       {0.0, -0.0, 1.0, -7.0, 9007199254740991.0, 9007199254740992.0, -1e300, 0x1p1023}) {
    char text[400];
    ASSERT_GE(FormatInteger(x, text, sizeof text), 0);
    EXPECT_EQ(text, reference::ExactFixed(x, 0)) << x;
  }
}

// The integer writer against the standard library's integer text, and
// "%.0f" of the C library (the tests run in the C locale), on every digit
// count and sign, the powers of ten and their neighbours, and many random
// integers of every magnitude below 2^53 (the writer's range).
std::string IntegerText(double x) {
  char text[32];
  const int length = FormatInteger(x, text, sizeof text);
  return length < 0 ? "<too long>" : std::string(text, length);
}

std::string StandardIntegerText(double x) {
  char text[32];
  char* p = text;
  if (std::signbit(x)) *p++ = '-';
  p = std::to_chars(p, text + sizeof text, static_cast<std::uint64_t>(std::fabs(x))).ptr;
  return std::string(text, p);
}

std::string PrintfIntegerText(double x) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.0f", x);
  return std::string(text, static_cast<std::size_t>(length));
}

void ExpectIntegerText(double x) {
  const std::string text = IntegerText(x);
  ASSERT_EQ(text, StandardIntegerText(x)) << x;
  ASSERT_EQ(text, PrintfIntegerText(x)) << x;
}

TEST(FixedRounding, IntegerWriterMatchesTheStandardTexts) {
  double power = 1.0;
  for (int digits = 1; digits <= 16; ++digits, power *= 10.0) {
    for (double x : {power - 1.0, power, power + 1.0, 2.0 * power, 9.0 * power}) {
      ExpectIntegerText(x);
      ExpectIntegerText(-x);
    }
  }
  for (double x : {0.0, -0.0, 9007199254740991.0, -9007199254740991.0}) ExpectIntegerText(x);
  std::mt19937_64 rng(1999);
  for (int i = 0; i < 1'000'000; ++i) {
    // Magnitudes spread evenly over the bit lengths 0 to 53.
    const std::uint64_t bits = rng();
    const std::uint64_t magnitude = (bits >> 11) >> (bits % 54);
    const double x = static_cast<double>(magnitude);
    ExpectIntegerText((bits & 1024u) != 0 ? -x : x);
  }
}

// Ties at three decimals are the doubles m / 16 with m odd (x * 2^4 odd);
// each is checked with its neighbours one unit in the last place away.
TEST(FixedRounding, TiesAndNearTiesAtThreeDecimals) {
  for (int m = 1; m < 20000; m += 2) {
    for (double sign : {1.0, -1.0}) {
      const double tie = sign * m / 16.0;
      ExpectMatchesReference(tie);
      ExpectMatchesReference(std::nextafter(tie, 0.0));
      ExpectMatchesReference(std::nextafter(tie, tie * 2));
    }
  }
}

TEST(FixedRounding, TiesAndNearTiesAtZeroDecimals) {
  for (double half : {0.5, 1.5, 2.5, 1e6 + 0.5, 4503599627370495.5, -3.5, -4503599627370494.5}) {
    ExpectMatchesReference(half);
    ExpectMatchesReference(std::nextafter(half, 0.0));
    ExpectMatchesReference(std::nextafter(half, half * 2));
  }
}

// The decimal ties the conversion meets most: amounts with three or more
// decimals whose double lies just off the half.
TEST(FixedRounding, DecimalLookingValues) {
  std::mt19937_64 rng(20261222);
  std::uniform_int_distribution<std::int64_t> units(-10'000'000'000'000, 10'000'000'000'000);
  for (int i = 0; i < 200000; ++i) {
    const std::int64_t n = units(rng);
    ExpectMatchesReference(static_cast<double>(n) / 10000.0);
    ExpectMatchesReference(static_cast<double>(n) / 1.95583 / 1000.0);
  }
}

TEST(FixedRounding, RandomDoublesOfEveryMagnitude) {
  std::mt19937_64 rng(42);
  int checked = 0;
  while (checked < 20000) {
    const double x = std::bit_cast<double>(rng());
    if (!std::isfinite(x)) continue;
    ++checked;
    ExpectMatchesReference(x);
  }
  for (double x : {std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                   std::numeric_limits<double>::min(), 4503599627370.4995, 4503599627370.5005,
                   1e300, -1e-300}) {
    ExpectMatchesReference(x);
  }
}

TEST(DecimalParsing, ReadsTheNumberPrefix) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"+00019558300", 19558300.0},
      {"-00000000001", -1.0},
      {"  12.5e-1x", 1.25},
      {"233e-2", 2.33},
      {"", 0.0},
      {"abc", 0.0},
      {"+-5", 0.0},
      {"1e999", HUGE_VAL},
      {"-1e999", -HUGE_VAL},
      {"1e-999", 0.0},
      {"\t7", 7.0},
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(ReadBack(text), c.value) << '"' << c.text << '"';
  }
}

TEST(DecimalParsing, StopsAtTheEndOfTheRange) {
  const char text[] = "12345";
  EXPECT_EQ(ParseDecimalPrefix(text, text + 2), 12.0);
}

// A host that sets a locale with a decimal comma gets the same texts.
TEST(DecimalText, IgnoresTheHostLocale) {
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
    GTEST_SKIP() << "no other locale installed";
  }
  EXPECT_EQ(Fixed(0.0625, 3), "0.063");
  EXPECT_EQ(ReadBack("0.063"), 0.063);
  std::setlocale(LC_ALL, "C");
}

}  // namespace
