// The one plain-decimal writer: the conversion's exponent texts written
// out with the point placed by the exponent, for the tool and the batch
// columns alike, with either decimal character.
#include "text/plain_decimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

namespace {

struct PlainCase {
  const char* exponent_text;
  const char* plain;
};

TEST(PlainDecimal, PointPlacedByTheExponent) {
  const PlainCase kCases[] = {
      {"5113e-2", "51.13"},
      {"-5113e-2", "-51.13"},
      {"5e-2", "0.05"},
      {"-5e-2", "-0.05"},
      {"-13e-2", "-0.13"},
      {"0e-2", "0.00"},
      {"-0e-2", "-0.00"},
      {"7", "7"},
      {"-7", "-7"},
      {"0", "0"},
      {"1936270", "1936270"},
      {"-8118804e-10", "-0.0008118804"},
      {"10000000e-10", "0.0010000000"},
      {"4000000000e-10", "0.4000000000"},
      {"0e-10", "0.0000000000"},
      {"12345678901e-10", "1.2345678901"},
      {"100e-2", "1.00"},
      {"25e1", "250"},
      {"12e+2", "1200"},
      {"1.5e-1", "0.15"},
      {"51.13", "51.13"},
  };
  for (const PlainCase& c : kCases) {
    EXPECT_EQ(text::PlainDecimal(c.exponent_text), std::optional<std::string>(c.plain))
        << c.exponent_text;
  }
  for (const char* other : {"", "e-2", "12e", "12e-", "12e+-2", "1x", "12e-2x", "12e-999"}) {
    EXPECT_FALSE(text::PlainDecimal(other)) << other;
  }
}

TEST(PlainDecimal, DecimalCharacterIsAParameter) {
  EXPECT_EQ(text::PlainDecimal("5113e-2", ','), std::optional<std::string>("51,13"));
  EXPECT_EQ(text::PlainDecimal("-5e-2", ','), std::optional<std::string>("-0,05"));
  EXPECT_EQ(text::PlainDecimal("7", ','), std::optional<std::string>("7"));
}

TEST(PlainDecimal, AppendsWithinItsMeasuredLength) {
  for (const char* input : {"1e-64", "-9e64", "0.000e-5", "123.456e2"}) {
    text::NumberParts parts;
    ASSERT_TRUE(text::ScanNumber(input, parts)) << input;
    std::string out = "x";
    text::AppendPlainDecimal(out, parts);
    EXPECT_LE(out.size() - 1, text::PlainDecimalLength(parts)) << input;
    EXPECT_EQ(out.substr(1), *text::PlainDecimal(input)) << input;
  }
}

// Digits with a count of decimals, the conversion's form, give the text
// of the same number written with a point, for every place of the point.
TEST(PlainDecimal, DigitsAndDecimalsAsTheSameNumberWithAPoint) {
  std::mt19937_64 random(2026);
  for (int i = 0; i < 20000; ++i) {
    std::string digits = std::to_string(random() >> (random() % 64));
    const std::size_t decimals = random() % 21;
    text::NumberParts plain;
    plain.negative = i % 2 == 0;
    plain.integer = digits;
    plain.exponent = -static_cast<std::int64_t>(decimals);
    const std::size_t split = random() % (digits.size() + 1);
    text::NumberParts pointed = plain;
    pointed.integer = std::string_view(digits).substr(0, split);
    pointed.fraction = std::string_view(digits).substr(split);
    pointed.exponent =
        static_cast<std::int64_t>(pointed.fraction.size()) - static_cast<std::int64_t>(decimals);
    if (pointed.fraction.empty()) continue;  // the same parts
    std::string a;
    std::string b;
    text::AppendPlainDecimal(a, plain, ',');
    text::AppendPlainDecimal(b, pointed, ',');
    ASSERT_EQ(a, b) << digits << " with " << decimals << " decimals";
  }
}

}  // namespace
