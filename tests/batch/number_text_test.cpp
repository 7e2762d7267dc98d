/*
 * Checks the reading and writing of number texts, mostly by setting a fast routine against a
 * slower one that must agree with it. ParseNumber is held to a table and to strtod, SplitDecimal
 * to the general scanner, and the sixteen-byte reader to the byte-by-byte one. The writers form a
 * chain: conversion texts are checked against a table, exact values against those texts, plain
 * units against exact values, and word pairs against plain units. Random inputs come from fixed
 * seeds, so a failure can be repeated.
 */
#include "batch/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "exact/output_texts.h"
#include "exact/wide_integer.h"
#include "text/number_scan.h"
#include "text/plain_decimal.h"

namespace {

using batch::NumberStatus;
using batch::ParseNumber;

// The value counts only with status kOk and is a mere filler otherwise.
struct NumberCase {
  const char* text;
  NumberStatus status;
  double value;
  const char* what;
};

// The splitter tests below run over these texts too. A value too small for a double is out of
// range like one too large, and does not quietly become 0; a zero mantissa is fine with any
// exponent.
const NumberCase kNumberCases[] = {
    {"100", NumberStatus::kOk, 100.0, "integer"},
    {"1234.56", NumberStatus::kOk, 1234.56, "decimal"},
    {"-0.5", NumberStatus::kOk, -0.5, "negative"},
    {"+7", NumberStatus::kOk, 7.0, "plus sign"},
    {".5", NumberStatus::kOk, 0.5, "no integer digits"},
    {"5.", NumberStatus::kOk, 5.0, "no fraction digits"},
    {"1e3", NumberStatus::kOk, 1000.0, "exponent"},
    {"2.5E-1", NumberStatus::kOk, 0.25, "capital exponent with sign"},
    {"0.1", NumberStatus::kOk, 0.1, "nearest double of a non-dyadic decimal"},
    {"00012", NumberStatus::kOk, 12.0, "leading zeros"},
    {"", NumberStatus::kNotNumber, 0, "empty"},
    {"-", NumberStatus::kNotNumber, 0, "sign alone"},
    {".", NumberStatus::kNotNumber, 0, "point alone"},
    {"1e", NumberStatus::kNotNumber, 0, "exponent without digits"},
    {"e5", NumberStatus::kNotNumber, 0, "exponent without mantissa"},
    {" 1", NumberStatus::kNotNumber, 0, "leading blank"},
    {"1 ", NumberStatus::kNotNumber, 0, "trailing blank"},
    {"1,5", NumberStatus::kNotNumber, 0, "decimal comma"},
    {"+-1", NumberStatus::kNotNumber, 0, "two signs"},
    {"1.2.3", NumberStatus::kNotNumber, 0, "two points"},
    {"inf", NumberStatus::kNotNumber, 0, "infinity"},
    {"nan", NumberStatus::kNotNumber, 0, "not a number"},
    {"0x10", NumberStatus::kNotNumber, 0, "hexadecimal"},
    {"12abc", NumberStatus::kNotNumber, 0, "trailing letters"},
    {"1e400", NumberStatus::kOutOfRange, 0, "overflow"},
    {"-1e400", NumberStatus::kOutOfRange, 0, "negative overflow"},
    {"1e-400", NumberStatus::kOutOfRange, 0, "underflow"},
    {"0e-400", NumberStatus::kOk, 0.0, "zero with any exponent"},
};

TEST(ParseNumberTest, FormsAndValues) {
  for (const NumberCase& c : kNumberCases) {
    const batch::ParsedNumber parsed = ParseNumber(c.text);
    EXPECT_EQ(parsed.status, c.status) << c.what << ": " << c.text;
    if (c.status == NumberStatus::kOk) {
      // Compared for equality, with no tolerance, since the nearest double is expected.
      EXPECT_EQ(parsed.value, c.value) << c.what;
    }
  }
}

TEST(ParseNumberTest, NegativeZeroKeepsItsSign) {
  const batch::ParsedNumber parsed = ParseNumber("-0");
  ASSERT_EQ(parsed.status, NumberStatus::kOk);
  // The sign bit has to be asked for, because -0.0 == 0.0 holds.
  EXPECT_TRUE(std::signbit(parsed.value));
}

TEST(ParseNumberTest, TextLongerThanTheLimitIsNoNumber) {
  // The two characters of "1." and the zeros make exactly the longest text allowed; one more zero
  // must turn it into no number.
  const std::string longest = "1." + std::string(batch::kMaxNumberTextLength - 2, '0');
  EXPECT_EQ(ParseNumber(longest).status, NumberStatus::kOk);
  EXPECT_EQ(ParseNumber(longest + "0").status, NumberStatus::kNotNumber);
}

// The splitter's pass for plain amounts gives the parts the scanner gives
// (the same bytes of the text, the same digits as one number), and refuses
// what it refuses: the cases above, edges of its own, and random texts of
// the bytes that matter (a bounded sample).
void ExpectSplitAsScanned(const std::string& text) {
  batch::DecimalParts split;
  text::NumberParts scanned;
  const bool ok = batch::SplitDecimal(text, split);
  // The length limit belongs to the splitter, so it is joined to the scanner's answer here. A text
  // that is too long never reaches the scanner, and the return below comes before its parts would
  // be read.
  ASSERT_EQ(ok, text.size() <= batch::kMaxNumberTextLength && text::ScanNumber(text, scanned))
      << text;
  if (!ok) return;
  EXPECT_EQ(split.negative, scanned.negative) << text;
  // Equal pointers, not just equal characters: both must give views into the text itself, at the
  // same place even when a part is empty.
  EXPECT_EQ(split.integer.data(), scanned.integer.data()) << text;
  EXPECT_EQ(split.integer.size(), scanned.integer.size()) << text;
  EXPECT_EQ(split.fraction.data(), scanned.fraction.data()) << text;
  EXPECT_EQ(split.fraction.size(), scanned.fraction.size()) << text;
  // The splitter holds the exponent within its limit, so the scanner's is clamped before the two
  // are compared.
  EXPECT_EQ(split.exponent,
            std::clamp<int64>(scanned.exponent, -batch::kExponentLimit, batch::kExponentLimit))
      << text;
  EXPECT_EQ(split.grouped, scanned.grouped) << text;
  EXPECT_EQ(split.length, text.size()) << text;
  // The digits as one number, counted again here.
  const std::string digits = std::string(split.integer) + std::string(split.fraction);
  // Leading zeros count as digits here, so whether the number fits a word depends on the length of
  // the text and not on its value.
  ASSERT_EQ(split.has_significand, digits.size() <= batch::kWordDigits) << text;
  ASSERT_EQ(scanned.has_significand, split.has_significand) << text;
  if (split.has_significand) {
    // std::stoull throws on an empty text, hence the case of its own.
    const std::uint64_t value = digits.empty() ? 0 : std::stoull(digits);
    EXPECT_EQ(split.significand, value) << text;
    EXPECT_EQ(scanned.significand, value) << text;
  }
}

// A text of fewer than `sizes` bytes, mostly digits (all but one in
// `other_share`), so that most texts are numbers and many are long.
std::string RandomNumberText(std::mt19937& random, std::string_view alphabet, unsigned sizes,
                             unsigned other_share) {
  std::string text(random() % sizes, '0');
  for (char& c : text) {
    // The alphabets passed in hold digits as well, so the true share of other bytes is somewhat
    // smaller.
    c = random() % other_share != 0 ? static_cast<char>('0' + random() % 10)
                                    : alphabet[random() % alphabet.size()];
  }
  return text;
}

TEST(SplitDecimalTest, PlainAmountsSplitAsTheScannerSplitsThem) {
  for (const NumberCase& c : kNumberCases) ExpectSplitAsScanned(c.text);
  // Runs of 18, 19 and 20 digits lie around the limit of a word, with and without a point. The
  // byte B2 is the character 2 with its high bit set and must not pass for a digit.
  for (const char* text :
       {"99432.33", "-0", "+.5", "-.", "+", "0.000", "123456789012345678", "123456789.012345678",
        "1234567890123456789", "-12345678901234567.89", "99999999999999999999", "1.5e0", "7E+2",
        "12.34-", "(5)", "1_000", "5\x80", "\xB2"}) {
    ExpectSplitAsScanned(text);
  }
  std::mt19937 random(3301);
  for (int i = 0; i < 4000; ++i) {
    ExpectSplitAsScanned(RandomNumberText(random, "0123456789.-+eE 9", 24, 3));
  }
}

// The sixteen-byte reading against the byte-by-byte one, the text followed
// by bytes that would change the value if they were taken as its own.
void ExpectShortReadAsSplit(const std::string& text) {
  // The bytes behind the text are there to be read by mistake. For "12" the buffer begins
  // "12,.77.77", so digits or a point taken from beyond the view would change the result.
  std::string buffer = text + std::string(batch::kShortPlainReadable, '7');
  buffer[text.size()] = ',';
  for (std::size_t i = text.size() + 1; i < buffer.size(); i += 3) buffer[i] = '.';
  // The view ends with the text while the buffer goes on, so the reader can load a full block
  // without leaving the string.
  const std::string_view view(buffer.data(), text.size());
  bool negative = false;
  std::uint64_t significand = 0;
  int32 decimals = 0;
  batch::DecimalParts split;
  const bool plain = batch::SplitPlainDecimal(view, split);
  if (!batch::ReadShortPlainDecimal(view, negative, significand, decimals)) {
    // Left to the byte-by-byte reading: what it refuses, or longer texts.
    const std::size_t body = text.size() - (!text.empty() && (text[0] == '-' || text[0] == '+'));
    // The fast reader may decline only what the other refuses or what is longer than sixteen
    // bytes: "-1234567890123456" must be read, while "12345678901234567" may be left.
    EXPECT_TRUE(!plain || body > 16) << text;
    return;
  }
  ASSERT_TRUE(plain) << text;
  EXPECT_EQ(negative, split.negative) << text;
  EXPECT_EQ(significand, split.significand) << text;
  // "99432.33" is the significand 9943233 with 2 decimals.
  EXPECT_EQ(decimals, static_cast<int32>(split.fraction.size())) << text;
}

TEST(SplitDecimalTest, SixteenBytesAtOnceReadAsOneByOne) {
  for (const NumberCase& c : kNumberCases) ExpectShortReadAsSplit(c.text);
  for (const char* text : {"99432.33",
                           "-0",
                           "+.5",
                           "-.",
                           "+",
                           ".",
                           "0.000",
                           "5.",
                           "-5.",
                           "1234567890123456",
                           "123456789.0123456",
                           "-1234567890123456",
                           "12345678901234567",
                           ".123456789012345",
                           "1..5",
                           "1.5.",
                           "--5",
                           "5-",
                           "0x10",
                           "1/2",
                           "9:9",
                           "12.34-",
                           "\xB2",
                           "\x80"}) {
    ExpectShortReadAsSplit(text);
  }
  std::mt19937 random(1999);
  for (int i = 0; i < 4000; ++i) {
    // Lengths from 0 to 18 fall on both sides of the sixteen bytes.
    ExpectShortReadAsSplit(RandomNumberText(random, "0123456789.-+e ,", 19, 4));
  }
}

TEST(ParseNumberTest, ExponentSaturatesWithoutOverflow) {
  batch::DecimalParts parts;
  // Twenty nines are more than a 64-bit integer holds, so the exponent must stop at the limit
  // while its digits are being read.
  ASSERT_TRUE(batch::SplitDecimal("1e99999999999999999999", parts));
  EXPECT_EQ(parts.exponent, batch::kExponentLimit);
  ASSERT_TRUE(batch::SplitDecimal("1e-99999999999999999999", parts));
  EXPECT_EQ(parts.exponent, -batch::kExponentLimit);
}

// Correct rounding, against the C library's strtod (correctly rounded in
// the C locale) on random decimals with up to 17 significant digits, with
// and without a point and an exponent.
TEST(ParseNumberTest, CorrectlyRoundedLikeStrtod) {
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 100000; ++i) {
    const std::string digits = std::to_string(random() % 100000000000000000ULL);
    // Points and exponents of every kind, as ledgers write amounts.
    const std::size_t point = i % 3 != 0 ? random() % (digits.size() + 1) : digits.size();
    // Exponents from -30 to 9 keep nonzero values between 1e-47 and 1e26, well inside the range of
    // a double, so every text must be read with kOk.
    const int exponent = static_cast<int>(random() % 40) - 30;
    std::string text = i % 2 ? "-" : "";
    text.append(digits, 0, point);
    if (point != digits.size() || i % 3 != 0) text.append(".").append(digits, point);
    if (i % 5 != 0) text.append("e").append(std::to_string(exponent));
    const batch::ParsedNumber parsed = ParseNumber(text);
    ASSERT_EQ(parsed.status, NumberStatus::kOk) << text;
    EXPECT_EQ(parsed.value, std::strtod(text.c_str(), nullptr)) << text;
  }
}

struct PlainCase {
  const char* exponent_text;
  const char* plain;
};

// Zeros keep their decimals and their sign, so "-0e-2" is "-0.00". The last two rows have a
// positive exponent and a point and are there to be refused by the conversion writer.
const PlainCase kPlainCases[] = {
    {"5113e-2", "51.13"},
    {"-5113e-2", "-51.13"},
    {"5e-2", "0.05"},
    {"-5e-2", "-0.05"},
    {"0e-2", "0.00"},
    {"-0e-2", "-0.00"},
    {"7", "7"},
    {"-7", "-7"},
    {"0", "0"},
    {"-8118804e-10", "-0.0008118804"},
    {"10000000e-10", "0.0010000000"},
    {"0e-10", "0.0000000000"},
    {"12345678901e-10", "1.2345678901"},
    {"100e-2", "1.00"},
    {"25e1", "250"},
    {"1.5e-1", "0.15"},
};

// The writer for the conversion's own texts gives the shared writer's
// plain decimals, and refuses every other form.
TEST(PlainDecimalTest, ConversionTextsInOnePass) {
  for (const PlainCase& c : kPlainCases) {
    const std::string text = c.exponent_text;
    // The form the writer takes: digits with an optional minus and, if there is an exponent, a
    // negative one, without a point or a plus.
    const bool conversion_form =
        text.find_first_of(".+") == std::string::npos &&
        (text.find('e') == std::string::npos || text.find("e-") != std::string::npos);
    char out[batch::kPlainConversionRoom];
    batch::DecimalParts parts;
    char* end = batch::WriteConversionPlain(c.exponent_text, out, parts);
    if (!conversion_form) {
      EXPECT_EQ(end, nullptr) << text;
      continue;
    }
    ASSERT_NE(end, nullptr) << text;
    // The writer returns the end of what it wrote, and the text is taken between the two pointers.
    EXPECT_EQ(std::string(out, end), c.plain) << text;
    std::string again;
    // Writing the parts once more with the shared writer shows that they describe the same number,
    // its sign and decimals included.
    text::AppendPlainDecimal(again, parts);
    EXPECT_EQ(again, c.plain) << text;
  }
  char out[batch::kPlainConversionRoom];
  batch::DecimalParts parts;
  // Signs and exponents without digits, a positive exponent, trailing characters, and an exponent
  // with more decimals than the writer takes.
  for (const char* other : {"", "-", "e-2", "5e-", "5e2", "5e-2x", "5e-21", "1 "}) {
    EXPECT_EQ(batch::WriteConversionPlain(other, out, parts), nullptr) << other;
  }
}

// An exact result written as a decimal gives what its text gives, the
// parts the control totals take included.
TEST(PlainDecimalTest, ExactValuesAsTheirTexts) {
  std::mt19937_64 random(18);
  for (int i = 0; i < 20000; ++i) {
    // The random shift spreads the values over every length from 1 to 64 bits. Without it nearly
    // all of them would have 19 or 20 digits.
    exact::uint128 coefficient = random() >> (random() % 64);
    // The largest result, (2^64 - 1) * 2^64, still fits 128 bits, so nothing wraps.
    if (i % 4 == 0) coefficient = coefficient * random() + random();  // beyond 64 bits
    const int32 scales[] = {0, 2, 10};
    const exact::Decimal value{i % 3 == 0, coefficient, scales[i % 3]};
    char text[exact::kOutputValueRoom + 1];
    // OutputValueText returns the length it wrote. The NUL goes behind it, for which the buffer
    // has one character more.
    text[exact::OutputValueText(value, text)] = '\0';
    char from_text[batch::kPlainConversionRoom];
    batch::DecimalParts text_parts;
    char* const text_end = batch::WriteConversionPlain(text, from_text, text_parts);
    ASSERT_NE(text_end, nullptr) << text;
    char from_value[batch::kPlainConversionRoom];
    char digits[batch::kDecimalDigitsRoom];
    batch::DecimalParts parts;
    char* const end = batch::WriteDecimalPlain(value, digits, from_value, parts);
    ASSERT_NE(end, nullptr) << text;
    EXPECT_EQ(std::string(from_value, end), std::string(from_text, text_end)) << text;
    EXPECT_EQ(parts.negative, text_parts.negative) << text;
    EXPECT_EQ(parts.integer, text_parts.integer) << text;
    EXPECT_EQ(parts.exponent, text_parts.exponent) << text;
    // The control totals can take a number as one word when this flag is set, so the flag and the
    // word have to agree as well as the digits.
    EXPECT_EQ(parts.has_significand, text_parts.has_significand) << text;
    EXPECT_EQ(parts.significand, text_parts.significand) << text;
  }
}

// Units written without a decimal between give the bytes of the decimal
// they stand for: zeros, signs, the decimals of the results and the cut-off
// parts, every length of digits, the decimal comma.
TEST(PlainDecimalTest, UnitsAsTheirDecimals) {
  struct UnitsCase {
    bool negative;
    std::uint64_t units;
    int32 decimals;
    char decimal;
    const char* text;
  };
  // Fewer digits than decimals call for zeros behind the point: 7 units with 5 decimals are
  // 0.00007. The largest value is 2^64 - 1, the most the units can hold.
  const UnitsCase cases[] = {
      {false, 0, 2, '.', "0.00"},
      {true, 0, 2, '.', "-0.00"},
      {false, 5, 2, '.', "0.05"},
      {true, 5113, 2, ',', "-51,13"},
      {false, 0, 0, '.', "0"},
      {true, 1936270, 0, '.', "-1936270"},
      {false, 0, 10, '.', "0.0000000000"},
      {true, 8118804, 10, '.', "-0.0008118804"},
      {false, 5000000000, 10, '.', "0.5000000000"},
      {false, 123456789012345678, 10, '.', "12345678.9012345678"},
      {false, 99999999, 2, '.', "999999.99"},
      {false, 100000000, 2, '.', "1000000.00"},
      {false, 1234567890123456789, 2, '.', "12345678901234567.89"},
      {false, 18446744073709551615u, 0, '.', "18446744073709551615"},
      {true, 7, 5, '.', "-0.00007"},
      {false, 999999999999999999, 18, '.', "0.999999999999999999"},
  };
  for (const UnitsCase& c : cases) {
    char out[batch::kPlainUnitsRoom];
    char* const end = batch::WriteUnitsPlain(c.negative, c.units, c.decimals, out, c.decimal);
    EXPECT_EQ(std::string(out, end), c.text) << c.text;
  }
  std::mt19937_64 random(25);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t units = random() >> (random() % 64);
    // From 0 to 18 decimals, often more than the units have digits.
    const int32 decimals = static_cast<int32>(random() % 19);
    const exact::Decimal value{i % 2 == 0, units, decimals};
    char digits[batch::kDecimalDigitsRoom];
    char want[batch::kPlainConversionRoom];
    batch::DecimalParts parts;
    // The reference is the writer for exact values, which the test before the table of units holds
    // to the conversion texts.
    char* const want_end = batch::WriteDecimalPlain(value, digits, want, parts, ',');
    char out[batch::kPlainUnitsRoom];
    char* const end = batch::WriteUnitsPlain(value.negative, units, decimals, out, ',');
    ASSERT_EQ(std::string(out, end), std::string(want, want_end)) << units << " " << decimals;
  }
}

// Both results of a conversion on words, the delimiter between, as their
// decimals are written one by one.
TEST(PlainDecimalTest, WordResultsAsTheirDecimals) {
  std::mt19937_64 random(26);
  for (int i = 0; i < 20000; ++i) {
    exact::WordResult words;
    words.negative = random() % 2 == 0;
    // The two signs are drawn apart, since a result rounded up leaves a cut-off part of the
    // opposite sign.
    words.diff_negative = random() % 2 == 0;
    words.decimals = i % 3 == 0 ? 0 : 2;
    words.rounded = (random() >> (random() % 64)) % exact::kMaxWordResult;
    // Up to 5000000000, which is 0.5 at ten decimals, the most that rounding to a whole number can
    // cut off.
    words.diff = random() % 5000000001;
    char want[2 * batch::kPlainUnitsRoom];
    char* end = batch::WriteUnitsPlain(words.negative, words.rounded, words.decimals, want, ',');
    *end++ = ';';
    // Goes on right behind the delimiter, so the expected bytes form one run like those of the
    // single call below.
    end = batch::WriteUnitsPlain(words.diff_negative, words.diff, exact::kKeptDecimals, end, ',');
    char out[batch::kPlainWordsRoom];
    char* const out_end = batch::WriteWordsPlain(words, ';', out, ',');
    ASSERT_EQ(std::string(out, out_end), std::string(want, end)) << words.rounded;
  }
}

}  // namespace
