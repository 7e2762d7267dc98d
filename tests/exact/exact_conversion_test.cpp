/*
 * Runs the exact conversion over the ways of choosing rates and compares it with the double path
 * where the two round differently. Each row goes through a helper that turns texts into Decimals
 * or doubles, calls the conversion on a small rate table and copies code, amount and rounding
 * difference into a Result. Amounts are compared as texts of coefficient and exponent, so 234e-2
 * stands for 2.34, and a change of form fails as much as a change of value. The table is built
 * anew for each test, so no row depends on another.
 */
#include "exact/exact_conversion.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <ostream>
#include <string>

#include "exact/decimal.h"
#include "exact/exact_rates.h"
#include "rdmirva/field.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "tests/support/rate_table.h"

namespace {

using testsupport::RateTable;

// Rate 3 (XTR) and 7 (SVN) per euro; CUR 7.4 without minor unit; ZER
// listed with the zero rate, no minor unit; DEM, FRF and NLG with their
// rates of 1999; NAN and HUG with texts the double path reads as a NaN and
// an infinity; TIN with a text it reads as zero.
RateTable Table() {
  // Each text is a count of ten-millionths, so 00030000000 is the rate 3. A third argument of '0'
  // makes results in that currency whole units; entries without it come out in hundredths. Most
  // expected values below rest on these rates, so changing one means working out its rows again.
  RateTable t;
  t.Add("XTR", "+00030000000").Add("SVN", "+00070000000").Add("CUR", "+00074000000", '0');
  t.Add("ZER", "+00000000000", '0').Add("DEM", "+00019558300").Add("FRF", "+00065595700");
  t.Add("NLG", "+00022037100").Add("NAN", "+nan00000000").Add("HUG", "+1e999999999");
  t.Add("TIN", "+1e-99999999");
  return t;
}

// Holds strings so that the texts outlive the local buffers they were written to.
struct Result {
  int16 code;
  std::string amount;
  std::string diff;
};

// The limit differs by use: amounts may have 28 digits, rates 19. A row with a text beyond its
// limit is reported here, before the conversion result is compared.
exact::Decimal Parse(const char* text, int limit) {
  exact::Decimal value;
  EXPECT_EQ(exact::ParseDecimal(text, limit, value), exact::ParseStatus::kOk) << text;
  return value;
}

// A rate left out is the zero rate, which is harmless where the table has a rate and gives code
// 463 where a market rate is needed.
Result ConvertExact(const tMVEB& eb, const char* from, const char* amount, const char* to,
                    const char* rate1 = "0", const char* rate2 = "0") {
  const exact::ExactRates rates(eb);
  char amount_out[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  // Fills both buffers with a character no result holds, so an expected empty amount or a
  // difference of 0 can only come from a write by the call.
  std::memset(amount_out, 'x', sizeof amount_out);
  std::memset(round_diff, 'x', sizeof round_diff);
  const int16 code = exact::ConvertExact(
      rates, from, Parse(amount, exact::kMaxAmountDigits), to, Parse(rate1, exact::kMaxRateDigits),
      Parse(rate2, exact::kMaxRateDigits), amount_out, round_diff);
  return {code, amount_out, round_diff};
}

// from_chars rounds to the nearest double and ignores the locale, so the rows do not shift with
// the environment. Its error result is not looked at: a text it cannot read, such as one with a
// leading plus, leaves 0.
double NearestDouble(const char* text) {
  double value = 0;
  std::from_chars(text, text + std::strlen(text), value);
  return value;
}

// The double path on the doubles nearest the same texts.
Result ConvertDouble(const tMVEB& eb, const char* from, const char* amount, const char* to,
                     const char* rate1 = "0", const char* rate2 = "0") {
  char amount_out[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  const int16 code =
      tarvinel::ConvertAmount(eb, from, NearestDouble(amount), to, NearestDouble(rate1),
                              NearestDouble(rate2), amount_out, round_diff);
  return {code, amount_out, round_diff};
}

// One row with everything passed in and everything expected back. Code 0 means success, 463 a
// needed market rate that is zero, 464 a value or text out of range; with the last two the amount
// is empty and the difference is 0. The difference is the exact result minus the rounded one in
// units of 10^-10: 2.335 becomes 2.34 and leaves -50000000e-10.
struct ConversionCase {
  const char* what;
  const char* from;
  const char* amount;
  const char* to;
  const char* rate1;
  const char* rate2;
  int16 code;
  const char* amount_out;
  const char* round_diff;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.what; }

// Serves both tables below, Selections and Range, with the same three comparisons.
class ConvertExactTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConvertExactTest, FollowsTheSelectionRules) {
  const ConversionCase& c = GetParam();
  // The temporary table lives until the end of this full expression, which covers the call and the
  // copies made for r.
  const Result r = ConvertExact(Table().Block(), c.from, c.amount, c.to, c.rate1, c.rate2);
  EXPECT_EQ(r.code, c.code) << c.what;
  EXPECT_EQ(r.amount, c.amount_out) << c.what;
  EXPECT_EQ(r.diff, c.round_diff) << c.what;
}

// The numbers in the group comments pair source and target: the tens stand for the source, the
// units for the target, with 0 for euro, 1 for a fixed rate and 2 for none. Where neither side is
// the euro, the amount passes through a euro amount of three decimals: 1 XTR / 3 gives 0.333, x 7
// = 2.331, so 2.33 with 0.001 left over. Without that step 7 / 3 would leave 0.00333. Halves go
// away from zero at both roundings, so 0.0005 becomes 0.001.
INSTANTIATE_TEST_SUITE_P(
    Selections, ConvertExactTest,
    testing::Values(
        // 0: euro to euro.
        ConversionCase{"tie rounds up", "EUR", "2.335", "EUR", "0", "0", 0, "234e-2",
                       "-50000000e-10"},
        ConversionCase{"negative tie rounds down", "EUR", "-2.345", "EUR", "0", "0", 0, "-235e-2",
                       "50000000e-10"},
        ConversionCase{"small negative keeps its sign", "EUR", "-0.004", "EUR", "0", "0", 0,
                       "-0e-2", "-40000000e-10"},
        ConversionCase{"negative zero", "EUR", "-0", "EUR", "0", "0", 0, "-0e-2", "0e-10"},
        ConversionCase{"fourth character ignored", "EURO", "1", "EURX", "0", "0", 0, "100e-2",
                       "0e-10"},
        ConversionCase{"cut below 10^-10 rounds away", "EUR", "0.00000000005", "EUR", "0", "0", 0,
                       "0e-2", "1e-10"},
        // 1: euro to a fixed rate.
        ConversionCase{"times the target rate, tie", "EUR", "0.335", "SVN", "0", "0", 0, "235e-2",
                       "-50000000e-10"},
        ConversionCase{"whole units", "EUR", "0.5", "CUR", "0", "0", 0, "4", "-3000000000e-10"},
        ConversionCase{"code of four characters", "EUR", "1", "SVNX", "0", "0", 0, "700e-2",
                       "0e-10"},
        // 2: euro to a currency without a fixed rate.
        ConversionCase{"times rate2", "EUR", "730250", "USD", "0", "0.85642", 0, "62540071e-2",
                       "-50000000e-10"},
        ConversionCase{"zero rate2", "EUR", "5", "USD", "0", "0", 463, "", "0"},
        ConversionCase{"zero rate2, negative amount", "EUR", "-5", "USD", "0", "0", 463, "", "0"},
        ConversionCase{"zero-rate entry takes rate2, keeps its unit", "EUR", "1", "ZER", "0", "1.5",
                       0, "2", "-5000000000e-10"},
        // 10: fixed rate to euro.
        ConversionCase{"a third", "XTR", "1", "EUR", "0", "0", 0, "33e-2", "33333333e-10"},
        ConversionCase{"quotient on a tie", "SVN", "2.345", "EUR", "0", "0", 0, "34e-2",
                       "-50000000e-10"},
        // 11: fixed to fixed, the euro amount rounded to three decimals.
        ConversionCase{"1 / 3 = 0.333, times 7", "XTR", "1", "SVN", "0", "0", 0, "233e-2",
                       "10000000e-10"},
        ConversionCase{"euro amount on a tie", "XTR", "0.0015", "SVN", "0", "0", 0, "1e-2",
                       "-30000000e-10"},
        ConversionCase{"into whole units", "XTR", "1", "CUR", "0", "0", 0, "2", "4642000000e-10"},
        // 12: fixed to a currency without a fixed rate.
        ConversionCase{"0.333 x 2", "XTR", "1", "USD", "0", "2", 0, "67e-2", "-40000000e-10"},
        ConversionCase{"zero rate2", "XTR", "1", "USD", "0", "0", 463, "", "0"},
        // 20: without a fixed rate to euro.
        ConversionCase{"divided by rate1", "USD", "1", "EUR", "4", "0", 0, "25e-2", "0e-10"},
        ConversionCase{"zero-rate entry takes rate1", "ZER", "1", "EUR", "2", "0", 0, "50e-2",
                       "0e-10"},
        ConversionCase{"zero rate1", "USD", "1", "EUR", "0", "3", 463, "", "0"},
        ConversionCase{"negative zero rate1", "USD", "1", "EUR", "-0.00", "3", 463, "", "0"},
        // 21: without a fixed rate to a fixed rate.
        ConversionCase{"euro amount on a tie", "USD", "0.001", "SVN", "2", "0", 0, "1e-2",
                       "-30000000e-10"},
        ConversionCase{"zero rate1", "USD", "1", "SVN", "0", "0", 463, "", "0"},
        // 22: neither has a fixed rate.
        ConversionCase{"through the euro", "USD", "1", "GBP", "4", "3", 0, "75e-2", "0e-10"},
        ConversionCase{"zero rate2", "USD", "1", "GBP", "4", "0", 463, "", "0"},
        ConversionCase{"zero rate1", "USD", "1", "GBP", "0", "3", 463, "", "0"}));

// 464 when a value leaves the exact range or a text its buffer.
INSTANTIATE_TEST_SUITE_P(
    Range, ConvertExactTest,
    testing::Values(
        ConversionCase{"hundredths of 10^27 do not fit the text", "EUR", "1e27", "EUR", "0", "0",
                       464, "", "0"},
        ConversionCase{"28 whole digits fit", "EUR", "1e27", "CUR", "0", "0", 0,
                       "7400000000000000000000000000", "0e-10"},
        ConversionCase{"product of 10^28 and more", "EUR", "9e27", "SVN", "0", "0", 464, "", "0"},
        ConversionCase{"quotient of 10^28 and more", "USD", "1e27", "EUR", "0.0000000000000000001",
                       "0", 464, "", "0"},
        ConversionCase{"euro amount of 10^28 and more", "USD", "1e27", "GBP",
                       "0.0000000000000000001", "0.0000000000000000001", 464, "", "0"},
        ConversionCase{"rate text read as NaN", "NAN", "1", "EUR", "0", "0", 464, "", "0"},
        ConversionCase{"rate text read as infinity", "EUR", "1", "HUG", "0", "0", 464, "", "0"},
        // The double path reads 1e-99999999 as zero, so both take the market rate.
        ConversionCase{"rate text read as zero", "TIN", "1", "EUR", "2", "0", 0, "50e-2",
                       "0e-10"}));

TEST(ConvertExact, SearchesOnlyUpToTheLastIndex) {
  // Outside the dual phase the count is 0: only entry 0 is looked at.
  RateTable t;
  // The count is the index of the last entry and not the number of entries, so 0 still leaves ZER
  // to be found, while SVN at index 1 is out of reach.
  t.Add("ZER", "+00000000000", '0').Add("SVN", "+00070000000").Count(0);
  const Result zero_entry = ConvertExact(t.Block(), "EUR", "1", "ZER", "0", "1.5");
  // 1 x 1.5 rounds to 2 only if the entry was found and its whole unit used. A code not in the
  // table would give 150e-2, as the next check shows.
  EXPECT_EQ(zero_entry.amount, "2");
  // Had the search gone on to index 1, the fixed rate 7 would have given 700e-2.
  const Result beyond = ConvertExact(t.Block(), "EUR", "1", "SVN", "0", "1.5");
  EXPECT_EQ(beyond.amount, "150e-2") << "SVN beyond the count is a code without a fixed rate";
}

TEST(ConvertExact, EmptyTableKnowsNoCode) {
  // Default construction takes no steering block at all. The euro is still recognised, so it needs
  // no entry; DEM is not, and therefore takes rate1: 1 / 2 = 0.50.
  const exact::ExactRates empty;
  char amount_out[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  EXPECT_EQ(
      exact::ConvertExact(empty, "DEM", exact::Decimal{false, 1, 0}, "EUR",
                          exact::Decimal{false, 2, 0}, exact::Decimal{}, amount_out, round_diff),
      0);
  EXPECT_STREQ(amount_out, "50e-2");
}

// Rows where the double path and the exact path give another cent. Each
// exact value lies on a half; the double nearest a text (or a double
// product or quotient) lies just inside it, so the double path rounds the
// other way. The same rows, same codes.
struct DifferenceCase {
  // Carries the arithmetic of the row and also serves as its name in the output, starting with the
  // number of the selection as used in the table above.
  const char* why;
  const char* from;
  const char* amount;
  const char* to;
  const char* rate1;
  const char* rate2;
  // The double results are pinned as well, so a change in the rounding of the double path shows up
  // here and not just a change in the exact one.
  const char* double_amount;
  const char* double_diff;
  const char* exact_amount;
  const char* exact_diff;
};

void PrintTo(const DifferenceCase& c, std::ostream* os) { *os << c.why; }

class PathsDifferTest : public testing::TestWithParam<DifferenceCase> {};

// Feeds the same texts to both paths. The inputs part ways only in how each helper reads them:
// exactly, or as the nearest double.
TEST_P(PathsDifferTest, OnAHalfTheExactPathRoundsAway) {
  const DifferenceCase& c = GetParam();
  // Held in a variable, not used as a temporary, because the block is needed by two statements.
  const RateTable table = Table();
  const tMVEB& eb = table.Block();
  const Result d = ConvertDouble(eb, c.from, c.amount, c.to, c.rate1, c.rate2);
  const Result e = ConvertExact(eb, c.from, c.amount, c.to, c.rate1, c.rate2);
  // Both paths must succeed: these rows are about the last digit and not about one path refusing
  // what the other takes.
  EXPECT_EQ(d.code, 0) << c.why;
  EXPECT_EQ(e.code, 0) << c.why;
  EXPECT_EQ(d.amount, c.double_amount) << c.why;
  EXPECT_EQ(d.diff, c.double_diff) << c.why;
  EXPECT_EQ(e.amount, c.exact_amount) << c.why;
  EXPECT_EQ(e.diff, c.exact_diff) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Selections, PathsDifferTest,
    testing::Values(
        DifferenceCase{"0: 1.005 is the double 1.00499999999999989..., x 100 = "
                       "100.49999999999998...",
                       "EUR", "1.005", "EUR", "0", "0", "100e-2", "50000000e-10", "101e-2",
                       "-50000000e-10"},
        DifferenceCase{"1: -34500 x 1.95583 = -67476.135; the double rate 1.95583 is "
                       "1.95582999999999995..., the product -67476.13499999999476",
                       "EUR", "-34500", "DEM", "0", "0", "-6747613e-2", "-50000000e-10",
                       "-6747614e-2", "50000000e-10"},
        DifferenceCase{"2: 730250 x 0.85642 = 625400.705; the double product is "
                       "625400.70499999995809",
                       "EUR", "730250", "USD", "0", "0.85642", "62540070e-2", "49999999e-10",
                       "62540071e-2", "-50000000e-10"},
        DifferenceCase{"10: 15.38219165 / 6.55957 = 2.345; the double quotient is "
                       "2.34499999999999975131",
                       "FRF", "15.38219165", "EUR", "0", "0", "234e-2", "50000000e-10", "235e-2",
                       "-50000000e-10"},
        DifferenceCase{"11: 19.557322085 / 1.95583 = 9.9995 gives the euro amount 10.000; the "
                       "double quotient 9.99949999999999938893 gives 9.999",
                       "DEM", "19.557322085", "FRF", "0", "0", "6559e-2", "-8595700e-10", "6560e-2",
                       "-43000000e-10"},
        DifferenceCase{"12: 3789.42 / 1.95583 gives 1937.500, x 1.04456 = 2023.835; the double "
                       "product is 2023.83499999999980900",
                       "DEM", "3789.42", "USD", "0", "1.04456", "202383e-2", "50000000e-10",
                       "202384e-2", "-50000000e-10"},
        DifferenceCase{"20: 371333.06 / 0.8 = 464166.325; the double quotient is "
                       "464166.32499999995343",
                       "USD", "371333.06", "EUR", "0.8", "0", "46416632e-2", "49999999e-10",
                       "46416633e-2", "-50000000e-10"},
        DifferenceCase{"21: -8477.62 / 1.6 = -5298.5125 gives -5298.513; the double quotient "
                       "-5298.51249999999981810 gives -5298.512",
                       "USD", "-8477.62", "NLG", "1.6", "0", "-1167638e-2", "-38795200e-10",
                       "-1167639e-2", "39167700e-10"},
        DifferenceCase{"22: 198243.46 / 2.42416 gives 81778.208, x 2.03125 = 166111.985; the "
                       "double product lies below the half",
                       "USD", "198243.46", "GBP", "2.42416", "2.03125", "16611198e-2",
                       "50000000e-10", "16611199e-2", "-50000000e-10"}));

}  // namespace
