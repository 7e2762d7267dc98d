/*
 * Checks the reading of decimal texts into exact values and the printing of those values.
 * Hand-written tables feed ParseDecimal, ParseDecimalPrefix and ReadKurs, and ToString turns each
 * accepted Decimal back into plain text for comparison, so a row can fail through the reader or
 * the printer. Two random loops then compare the code with itself: one reads its own output again,
 * the other writes one number in two forms. The tests share no changing state, as each builds its
 * own Decimal and its own seeded generator.
 */
#include "exact/decimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "exact/exact_rates.h"

namespace {

using exact::Decimal;
using exact::kMaxAmountDigits;
using exact::kMaxRateDigits;
using exact::ParseStatus;

// One row for the whole-text reader. The text is a std::string and not a char pointer so that it
// can hold a NUL in the middle. Rows that expect a refusal leave the value empty, since it is
// compared only on kOk.
struct ParseCase {
  const char* what;
  std::string text;
  int limit;
  ParseStatus status;
  const char* value;  // the plain text of the value read, on kOk
};

// Googletest finds this overload by argument lookup and shows the row's name in its output, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

// Both tables below, Forms and DigitLimits, run through the one test body of this fixture.
class ParseDecimalTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseDecimalTest, ReadsTheWholeText) {
  const ParseCase& c = GetParam();
  // Starts from a value no row expects: negative, coefficient 77, scale 3, which prints as -0.077.
  // A refused text has to leave it untouched, and a reader that cleared or half filled its output
  // before refusing would fail the check in the else branch.
  Decimal value{true, 77, 3};
  ASSERT_EQ(exact::ParseDecimal(c.text, c.limit, value), c.status) << c.what;
  if (c.status == ParseStatus::kOk) {
    EXPECT_EQ(exact::ToString(value), c.value) << c.what;
  } else {
    EXPECT_EQ(exact::ToString(value), "-0.077") << c.what << ": written on refusal";
  }
}

// Exactly as many digits as an amount may have, so that one more character makes the shortest
// integer that is refused.
const std::string k28Digits = "1234567890123456789012345678";

// The syntax rows, all with the amount limit so that length plays no part. For 1.5E+2 the digits
// 15 with one decimal and the exponent 2 give 150. A zero has no digits to count, so even a huge
// exponent leaves it 0, and -0 keeps its sign. The last row splits its literal because \02 would
// be a single octal escape; the length 3 then carries the NUL and the 2 behind it, and the reader
// must not stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseDecimalTest,
    testing::Values(
        ParseCase{"plain", "2.335", kMaxAmountDigits, ParseStatus::kOk, "2.335"},
        ParseCase{"sign kept", "-0.001", kMaxAmountDigits, ParseStatus::kOk, "-0.001"},
        ParseCase{"plus sign", "+7", kMaxAmountDigits, ParseStatus::kOk, "7"},
        ParseCase{"point last", "5.", kMaxAmountDigits, ParseStatus::kOk, "5"},
        ParseCase{"point first", ".5", kMaxAmountDigits, ParseStatus::kOk, "0.5"},
        ParseCase{"negative exponent", "1e-3", kMaxAmountDigits, ParseStatus::kOk, "0.001"},
        ParseCase{"capital E, plus", "1.5E+2", kMaxAmountDigits, ParseStatus::kOk, "150"},
        ParseCase{"zeros around", "000123.4500", kMaxAmountDigits, ParseStatus::kOk, "123.45"},
        ParseCase{"negative zero", "-0", kMaxAmountDigits, ParseStatus::kOk, "-0"},
        ParseCase{"zero with decimals", "0.000", kMaxAmountDigits, ParseStatus::kOk, "0"},
        ParseCase{"zero, huge exponent", "0e999999999999", kMaxAmountDigits, ParseStatus::kOk, "0"},
        ParseCase{"empty", "", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"point alone", ".", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"exponent alone", "e5", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"exponent without digits", "1e", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"exponent sign only", "1e+", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"leading blank", " 1", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"trailing blank", "1 ", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"infinity", "inf", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"nan", "nan", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"hex", "0x10", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"decimal comma", "1,5", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"two signs", "+-1", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"two points", "1.2.3", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"fractional exponent", "1e5.5", kMaxAmountDigits, ParseStatus::kNotNumber, ""},
        ParseCase{"embedded NUL",
                  std::string("1\0"
                              "2",
                              3),
                  kMaxAmountDigits, ParseStatus::kNotNumber, ""}));

// The limit counts from the first non-zero integer digit to the last
// non-zero decimal, wherever the text puts them.
INSTANTIATE_TEST_SUITE_P(
    DigitLimits, ParseDecimalTest,
    testing::Values(ParseCase{"28 integer digits", k28Digits, kMaxAmountDigits, ParseStatus::kOk,
                              "1234567890123456789012345678"},
                    ParseCase{"29 integer digits", k28Digits + "9", kMaxAmountDigits,
                              ParseStatus::kTooManyDigits, ""},
                    ParseCase{"28 digits across the point", "12345678901234567890123456.78",
                              kMaxAmountDigits, ParseStatus::kOk, "12345678901234567890123456.78"},
                    ParseCase{"28 decimals", "0.0000000000000000000000000001", kMaxAmountDigits,
                              ParseStatus::kOk, "0.0000000000000000000000000001"},
                    ParseCase{"29 decimals", "0.00000000000000000000000000001", kMaxAmountDigits,
                              ParseStatus::kTooManyDigits, ""},
                    ParseCase{"trailing zeros do not count", k28Digits + ".000000",
                              kMaxAmountDigits, ParseStatus::kOk, "1234567890123456789012345678"},
                    ParseCase{"leading zeros do not count", "0000000000" + k28Digits,
                              kMaxAmountDigits, ParseStatus::kOk, "1234567890123456789012345678"},
                    ParseCase{"zeros of the exponent count", "1e27", kMaxAmountDigits,
                              ParseStatus::kOk, "1000000000000000000000000000"},
                    ParseCase{"one zero too many", "1e28", kMaxAmountDigits,
                              ParseStatus::kTooManyDigits, ""},
                    ParseCase{"exponent undoes zeros", "1" + std::string(40, '0') + "e-40",
                              kMaxAmountDigits, ParseStatus::kOk, "1"},
                    ParseCase{"huge exponent", "1e999999999999", kMaxAmountDigits,
                              ParseStatus::kTooManyDigits, ""},
                    ParseCase{"huge negative exponent", "1e-999999999999", kMaxAmountDigits,
                              ParseStatus::kTooManyDigits, ""},
                    ParseCase{"20-digit rate", "1234567.8912345678912", kMaxRateDigits,
                              ParseStatus::kTooManyDigits, ""},
                    ParseCase{"19-digit rate", "1234567.891234567891", kMaxRateDigits,
                              ParseStatus::kOk, "1234567.891234567891"},
                    ParseCase{"largest rate", "9999999999999999999", kMaxRateDigits,
                              ParseStatus::kOk, "9999999999999999999"}));

// Looks for fragments and not the whole message, so the wording around them may change. What has
// to stay is the label passed in, the refused text in quotes, and either the limit as a number or
// the remark on syntax.
TEST(ParseMessage, NamesTheTextAndTheLimit) {
  const std::string message =
      exact::ParseMessage(ParseStatus::kTooManyDigits, "amount", k28Digits + "9", kMaxAmountDigits);
  EXPECT_NE(message.find("amount '" + k28Digits + "9'"), std::string::npos) << message;
  EXPECT_NE(message.find("at most 28 digits"), std::string::npos) << message;

  const std::string syntax =
      exact::ParseMessage(ParseStatus::kNotNumber, "market rate", "1,5", kMaxRateDigits);
  EXPECT_NE(syntax.find("market rate '1,5' is not a decimal number"), std::string::npos) << syntax;
}

// Any bytes: refused, or read as a value whose plain text reads back to it
// and stays within the limit.
TEST(ParseDecimal, AnyTextIsReadOrRefused) {
  // Zeros, points, exponent letters and signs are repeated to make them more frequent, which
  // yields more texts with padding, exponents and near misses. The x and the blank bring in
  // characters no number may hold.
  constexpr char kAlphabet[] = "0000123456789..eE++--x ";
  // A fixed seed gives the same sequence of texts on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (int n = 0; n < 200000; ++n) {
    // Lengths run from 0 to 39, so the empty text comes up too, as do texts longer than the digit
    // limit.
    std::string text(rng() % 40, '\0');
    // The subtraction leaves the literal's closing NUL out of the draw.
    for (char& c : text) c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    Decimal value;
    // A refusal is a valid outcome for random bytes; the checks below concern accepted texts.
    if (exact::ParseDecimal(text, kMaxRateDigits, value) != ParseStatus::kOk) continue;
    const std::string plain = exact::ToString(value);
    Decimal again;
    // The plain text must pass under the same limit as the original. If printing added digits that
    // count, this second reading would refuse it.
    ASSERT_EQ(exact::ParseDecimal(plain, kMaxRateDigits, again), ParseStatus::kOk) << text;
    EXPECT_EQ(exact::ToString(again), plain) << text;
    // The sign and the point are characters but not digits. Each comparison yields 0 or 1 and is
    // taken off the length, so -12.5 has 5 - 1 - 1 = 3 digits.
    const std::size_t digits =
        plain.size() - (plain[0] == '-') - (plain.find('.') != std::string::npos);
    // Below one, the 0 before the point is there just for printing and does not count against the
    // limit. For -0.05 the line above gives 3 and this takes off one more, leaving the two
    // decimals.
    EXPECT_LE(plain.starts_with("0.") || plain.starts_with("-0.") ? digits - 1 : digits,
              static_cast<std::size_t>(kMaxRateDigits))
        << text;
  }
}

// A text with a point reads as the same coefficient and scale as its
// digits with an exponent, leading and trailing zeros and all.
TEST(ParseDecimal, PointAndExponentFormsAlike) {
  // Five of the fourteen characters are zeros, so leading and trailing zeros, the hard part of
  // bringing two forms to one coefficient, turn up often.
  constexpr char kDigits[] = "00001234567890";
  std::mt19937 rng(15);
  for (int n = 0; n < 100000; ++n) {
    std::string digits(1 + rng() % 19, '0');
    for (char& c : digits) c = kDigits[rng() % (sizeof kDigits - 1)];
    // Both ends are possible: 0 puts the point before the first digit and digits.size() puts it
    // after the last.
    const std::size_t point = rng() % (digits.size() + 1);
    const std::string sign = n % 3 == 0 ? "-" : "";
    std::string pointed = sign;
    // With a std::string argument, append(digits, point) adds everything from that position on;
    // with a char pointer the same call would add the first point characters. For digits 0120 and
    // point 1 this makes 0.120, and the other form becomes 0120e-3.
    pointed.append(digits, 0, point).append(".").append(digits, point);
    std::string with_exponent = sign;
    with_exponent.append(digits).append("e-").append(std::to_string(digits.size() - point));
    for (const int limit : {kMaxRateDigits, kMaxAmountDigits}) {
      Decimal a;
      Decimal b;
      const ParseStatus status = exact::ParseDecimal(pointed, limit, a);
      ASSERT_EQ(status, exact::ParseDecimal(with_exponent, limit, b)) << pointed;
      if (status != ParseStatus::kOk) continue;
      EXPECT_EQ(a.negative, b.negative) << pointed;
      // Compares the parts and not just the value, so 120 with scale 2 would not pass for 12 with
      // scale 1. EXPECT_TRUE asks only for an equality operator, while EXPECT_EQ would also have
      // to print both coefficients.
      EXPECT_TRUE(a.coefficient == b.coefficient) << pointed;
      EXPECT_EQ(a.scale, b.scale) << pointed;
    }
  }
}

// One row for the prefix reader. The text is a plain C string because its end is found with
// strlen, so a NUL inside would cut it short.
struct PrefixCase {
  const char* text;
  ParseStatus status;
  const char* value;
};

void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.text; }

class ParseDecimalPrefixTest : public testing::TestWithParam<PrefixCase> {};

// The rate texts of the steering data are read as the double path reads
// them: white space, sign, and the longest number; no number reads as zero.
TEST_P(ParseDecimalPrefixTest, ReadsTheLongestNumber) {
  const PrefixCase& c = GetParam();
  Decimal value;
  ASSERT_EQ(exact::ParseDecimalPrefix(c.text, c.text + std::strlen(c.text), kMaxRateDigits, value),
            c.status)
      << c.text;
  // Unlike the whole-text test, this one makes no check of the output after a refusal.
  if (c.status == ParseStatus::kOk) {
    EXPECT_EQ(exact::ToString(value), c.value) << c.text;
  }
}

// Reading stops where the number can no longer go on: 2.5.3 ends at the second point, and 1e gives
// 1 because an e without digits is not part of the number. In +-5 nothing after the plus starts a
// number, so the result is zero with kOk, although the whole-text reader refuses such a text. 1e30
// is well formed but needs 31 digits, and is still refused.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDecimalPrefixTest,
                         testing::Values(PrefixCase{"+00019558300", ParseStatus::kOk, "19558300"},
                                         PrefixCase{" \t12abc", ParseStatus::kOk, "12"},
                                         PrefixCase{"-0001.50xx", ParseStatus::kOk, "-1.5"},
                                         PrefixCase{"1e", ParseStatus::kOk, "1"},
                                         PrefixCase{"1e-2x", ParseStatus::kOk, "0.01"},
                                         PrefixCase{"2.5.3", ParseStatus::kOk, "2.5"},
                                         PrefixCase{"+-5", ParseStatus::kOk, "0"},
                                         PrefixCase{"inf", ParseStatus::kOk, "0"},
                                         PrefixCase{"", ParseStatus::kOk, "0"},
                                         PrefixCase{"1e30", ParseStatus::kTooManyDigits, ""}));

struct KursCase {
  const char* what;
  const char* bytes;  // the 14 bytes of the field
  bool readable;
  const char* rate;
};

void PrintTo(const KursCase& c, std::ostream* os) { *os << c.what; }

class ReadKursTest : public testing::TestWithParam<KursCase> {};

TEST_P(ReadKursTest, DividesTheTextByTenMillion) {
  const KursCase& c = GetParam();
  taDez4p7 kurs;
  // Copies as many bytes as the field has, whatever the literal holds, so each row must supply all
  // 14. Most write twelve characters and two NULs; the row beyond the rate digits writes 13 bytes
  // and relies on the literal's own closing NUL for the last one.
  std::memcpy(&kurs, c.bytes, sizeof kurs);
  Decimal rate;
  ASSERT_EQ(exact::ReadKurs(kurs, rate), c.readable) << c.what;
  if (c.readable) {
    EXPECT_EQ(exact::ToString(rate), c.rate) << c.what;
  }
}

// The text is an integer count of ten-millionths: 19558300 / 10^7 = 1.95583. With two more digits
// in the last two bytes the integer becomes 1955830012, and the rate 195.5830012.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadKursTest,
    testing::Values(KursCase{"usual", "+00019558300\0\0", true, "1.95583"},
                    KursCase{"no minor digits", "+19362700000\0\0", true, "1936.27"},
                    KursCase{"zero rate", "+00000000000\0\0", true, "0"},
                    KursCase{"negative", "-00010000000\0\0", true, "-1"},
                    KursCase{"smallest", "+00000000001\0\0", true, "0.0000001"},
                    KursCase{"largest", "+99999999999\0\0", true, "9999.9999999"},
                    // Bytes in ONull read on as digits, as in the double path.
                    KursCase{"digits in ONull", "+0001955830012", true, "195.5830012"},
                    KursCase{"beyond the rate digits", "+1e9999999\0\0\0", false, ""}));

}  // namespace
