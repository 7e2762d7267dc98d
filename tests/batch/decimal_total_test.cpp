/*
 * Checks exact decimal addition by comparing a total's text with a sum worked out another way.
 * Texts go through SplitDecimal into parts and then into a DecimalTotal, while AddUnits takes
 * whole units and a scale directly. The expected text comes from a table, from whole cents kept in
 * an integer, or from a second total fed in another way. Totals are also added to totals of finer
 * and coarser scale, since a sum carries the decimals of its most precise term.
 */
#include "batch/decimal_total.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <string>

#include "exact/decimal.h"

namespace {

// A count of cents as a decimal text.
std::string CentsText(long long cents) {
  // The digits come from the magnitude because / and % keep the sign of a negative operand. The
  // sign is written apart, or -5 cents would lose it in the whole part 0; here it gives "-0.05".
  const long long magnitude = cents < 0 ? -cents : cents;
  std::string text = cents < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  // The operators group from the left: 1234 % 100 is 34, and 34 / 10 gives the tens digit 3.
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

// A text that fails to split is reported but does not end the loop, since the ASSERT macros return
// void and cannot stand in a function that returns a string.
std::string Sum(std::initializer_list<const char*> numbers) {
  batch::DecimalTotal total;
  for (const char* text : numbers) {
    batch::DecimalParts parts;
    EXPECT_TRUE(batch::SplitDecimal(text, parts)) << text;
    total.Add(parts);
  }
  return total.ToString();
}

// An initializer_list does not own its elements. Those of the table below live as long as the
// table, because it is initialized by braces at namespace scope.
struct SumCase {
  std::initializer_list<const char*> numbers;
  const char* total;
  const char* what;
};

// Totals are compared as texts, so the decimals count too: 5113e-2 is 51.13, and taking
// 0.0008118804 from it leaves 51.1291881196 with ten decimals. A positive exponent brings no
// decimals.
const SumCase kSumCases[] = {
    {{}, "0", "nothing added"},
    {{"0.1", "0.2"}, "0.3", "no binary rounding"},
    {{"1.5", "-2.25"}, "-0.75", "negative result"},
    {{"100", "0.001"}, "100.001", "scale grows with the most precise number"},
    {{"0.001", "100"}, "100.001", "in either order"},
    {{"5113e-2", "-8118804e-10"}, "51.1291881196", "exponent texts"},
    {{"1e3", "1"}, "1001", "positive exponent"},
    {{"2.50", "2.50"}, "5.00", "trailing zeros keep the decimals"},
    {{"0.00"}, "0.00", "a zero keeps its decimals"},
    {{"0e-99999"}, "0", "a zero with an absurd exponent adds nothing"},
    {{"-0.5", "0.5"}, "0.0", "cancelling to zero, no negative zero"},
    {{"999999999", "1"}, "1000000000", "carry across a limb"},
    {{"999999999999999999.999999999", "0.000000001"},
     "1000000000000000000.000000000",
     "carry through several limbs"},
    {{"-1000000000", "1"}, "-999999999", "borrow across a limb"},
};

// 1e-300 has 300 decimals, so 299 zeros stand between the point and the 1 once the large terms
// have cancelled.
TEST(DecimalTotalTest, FarApartMagnitudes) {
  EXPECT_EQ(Sum({"1e300", "-1e300", "1e-300"}), "0." + std::string(299, '0') + "1");
}

TEST(DecimalTotalTest, ExactSums) {
  for (const SumCase& c : kSumCases) EXPECT_EQ(Sum(c.numbers), c.total) << c.what;
}

// Many cents add up without a lost cent, and merging partial totals gives
// the same as adding everything into one.
TEST(DecimalTotalTest, MergedPartsEqualOneTotal) {
  std::mt19937_64 random(7);
  batch::DecimalTotal whole;
  batch::DecimalTotal parts[3];
  long long cents = 0;
  for (int i = 0; i < 30000; ++i) {
    // The remainder runs from 0 to 2000000000, so the value lies between -10000000.00 and
    // 10000000.00. The sum of 30000 such values stays within 3e13 cents and fits the integer that
    // serves as reference.
    const long long value = static_cast<long long>(random() % 2000000001) - 1000000000;
    cents += value;
    const std::string text = CentsText(value);
    batch::DecimalParts number;
    ASSERT_TRUE(batch::SplitDecimal(text, number));
    whole.Add(number);
    // Terms are dealt in turn, 10000 to each partial total.
    parts[i % 3].Add(number);
  }
  batch::DecimalTotal merged;
  for (const auto& part : parts) merged.Add(part);
  const std::string expected = CentsText(cents);
  EXPECT_EQ(whole.ToString(), expected);
  EXPECT_EQ(merged.ToString(), expected);
}

// Terms near the limit of a machine word, summed past it both ways.
TEST(DecimalTotalTest, SumsBeyondAMachineWord) {
  batch::DecimalTotal total;
  batch::DecimalParts big;
  batch::DecimalParts small;
  // As units of 0.01 this is 999999999999999999, so a thousand of them pass the 64-bit range about
  // a hundredfold.
  ASSERT_TRUE(batch::SplitDecimal("9999999999999999.99", big));
  ASSERT_TRUE(batch::SplitDecimal("-0.01", small));
  for (int i = 0; i < 1000; ++i) total.Add(big);
  EXPECT_EQ(total.ToString(), "9999999999999999990.00");
  for (int i = 0; i < 3; ++i) total.Add(small);
  EXPECT_EQ(total.ToString(), "9999999999999999989.97");
  // Copying the parts and setting the sign negates the term without splitting a second text.
  batch::DecimalParts negative_big = big;
  negative_big.negative = true;
  // Two thousand terms take 19999999999999999980.00 from 9999999999999999989.97, so the total
  // crosses zero and is past a word on the negative side as well.
  for (int i = 0; i < 2000; ++i) total.Add(negative_big);
  EXPECT_EQ(total.ToString(), "-9999999999999999990.03");
}

// Merged totals whose words would overflow when added, or when scaled to
// the finer total's decimals.
TEST(DecimalTotalTest, MergedWordsPastAMachineWord) {
  batch::DecimalParts big;
  batch::DecimalParts tiny;
  ASSERT_TRUE(batch::SplitDecimal("999999999999999999", big));
  ASSERT_TRUE(batch::SplitDecimal("0.0000000001", tiny));
  batch::DecimalTotal a;
  batch::DecimalTotal b;
  // Nine terms make 8999999999999999991, just under the signed 64-bit limit of
  // 9223372036854775807, so the next merge has to go past it.
  for (int i = 0; i < 9; ++i) a.Add(big);
  for (int i = 0; i < 9; ++i) b.Add(big);
  a.Add(b);
  EXPECT_EQ(a.ToString(), "17999999999999999982");
  batch::DecimalTotal fine;
  fine.Add(tiny);
  // Here the coarser total is the one added: its whole number has to be brought to ten decimals, a
  // factor of 10^10 that no 64-bit word can take.
  fine.Add(b);
  EXPECT_EQ(fine.ToString(), "8999999999999999991.0000000001");
  fine.Add(a);
  EXPECT_EQ(fine.ToString(), "26999999999999999973.0000000001");
}

TEST(DecimalTotalTest, MergingRescalesTheCoarserTotal) {
  batch::DecimalTotal coarse;
  batch::DecimalTotal fine;
  batch::DecimalParts number;
  ASSERT_TRUE(batch::SplitDecimal("12", number));
  coarse.Add(number);
  ASSERT_TRUE(batch::SplitDecimal("-0.0000000001", number));
  fine.Add(number);
  // The receiver holds 12 without decimals and must be rescaled before the smaller term can be
  // taken from it. In the second merge both sides already have ten decimals.
  coarse.Add(fine);
  EXPECT_EQ(coarse.ToString(), "11.9999999999");
  fine.Add(coarse);
  EXPECT_EQ(fine.ToString(), "11.9999999998");
}

// Units added as words make the total their decimal texts make, whatever
// the order of scales: zeros that bring decimals, coarser terms, words
// that overflow.
TEST(DecimalTotalTest, UnitsAddAsTheirTexts) {
  std::mt19937_64 random(31);
  const int32 scales[] = {0, 2, 10, 3};
  for (int round = 0; round < 200; ++round) {
    batch::DecimalTotal by_units;
    batch::DecimalTotal by_texts;
    for (int i = 0; i < 50; ++i) {
      auto units = static_cast<int64>(random() % 1000000000000000000u);
      if (i % 3 == 0) units = static_cast<int64>(random() % 1000);
      if (i % 7 == 0) units = 0;
      if (random() % 2 == 0) units = -units;
      // The scale changes after every 20 terms. Round 1 goes 2, 10, 3, so its last terms are
      // coarser than the total they join.
      const int32 scale = scales[(round + i / 20) % 4];
      by_units.AddUnits(units, scale);
      char digits[batch::kDecimalDigitsRoom];
      char text[batch::kPlainConversionRoom];
      batch::DecimalParts parts;
      const exact::Decimal value{units < 0, static_cast<exact::uint128>(units < 0 ? -units : units),
                                 scale};
      ASSERT_NE(batch::WriteDecimalPlain(value, digits, text, parts), nullptr);
      by_texts.Add(parts);
    }
    ASSERT_EQ(by_units.ToString(), by_texts.ToString()) << round;
    // A zero with a finer scale must raise the scale on both ways of adding, even though it leaves
    // the value alone.
    ASSERT_EQ(by_units.scale(), by_texts.scale()) << round;
  }
}

// A total made zero again sums anew at the decimals it had.
TEST(DecimalTotalTest, ZeroKeepsTheDecimals) {
  batch::DecimalTotal total;
  total.AddUnits(1005, 3);
  total.AddUnits(-99999999999, 10);
  // The finest scale so far is 10, and it outlasts the reset: adding 2 without decimals then gives
  // "2.0000000000".
  total.Zero();
  EXPECT_EQ(total.ToString(), "0.0000000000");
  total.AddUnits(2, 0);
  EXPECT_EQ(total.ToString(), "2.0000000000");
}

}  // namespace
