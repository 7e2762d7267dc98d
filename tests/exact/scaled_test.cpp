/*
 * Tests the exact arithmetic in two stages and the wide integers it can use. Product and Quotient
 * turn two decimals into a Scaled: a sign, whole units of 10^-10, and a class saying how the part
 * cut off compares with half a unit. RoundedUnits then rounds such a value to fewer decimals from
 * the units and that class alone, so a wrong class in the first stage can become a wrong last
 * digit in the second. Numbers are compared as text, which keeps all digits of 128-bit values
 * readable in failures.
 */
#include "exact/scaled.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "exact/decimal.h"
#include "exact/wide_integer.h"

namespace {

using exact::Decimal;
using exact::Rest;
using exact::Scaled;
using exact::uint128;

// For literals the parser accepts; cases with a scale such as 48 or 200 build the Decimal directly
// from sign, coefficient and scale. A failed parse is reported by EXPECT, since ASSERT cannot be
// used in a function that returns a value.
Decimal D(const char* text) {
  Decimal value;
  EXPECT_EQ(exact::ParseDecimal(text, exact::kMaxPow10Of128, value), exact::ParseStatus::kOk)
      << text;
  return value;
}

// Scale 0 makes the decimal text the plain integer.
std::string Text(uint128 x) { return exact::ToString(Decimal{false, x, 0}); }

// Turns the class into words, so a mismatch reads as "half" against "below half" and not as two
// numbers.
const char* RestName(Rest rest) {
  switch (rest) {
    case Rest::kNone:
      return "none";
    case Rest::kBelowHalf:
      return "below half";
    case Rest::kHalf:
      return "half";
    case Rest::kAboveHalf:
      return "above half";
  }
  return "?";
}

enum class Op { kProduct, kQuotient };

// The expected value is units x 10^-10 with the sign apart: 2.5 x 1.95583 = 4.889575 is written as
// 48895750000. With in_range false the test reads neither negative, units nor rest.
struct ScaledCase {
  const char* what;
  Op op;
  Decimal x, y;
  bool in_range;
  bool negative;
  const char* units;  // of 10^-10
  Rest rest;
};

// gtest finds this by argument lookup and shows the name; without it the parameter would be
// printed as raw bytes.
void PrintTo(const ScaledCase& c, std::ostream* os) { *os << c.what; }

class ScaledTest : public testing::TestWithParam<ScaledCase> {};

TEST_P(ScaledTest, KeepsTenDecimalsAndTheClassOfTheRest) {
  const ScaledCase& c = GetParam();
  Scaled v;
  const bool in_range =
      c.op == Op::kProduct ? exact::Product(c.x, c.y, v) : exact::Quotient(c.x, c.y, v);
  // ASSERT, because after a wrong range answer the comparisons of v below would mean nothing.
  ASSERT_EQ(in_range, c.in_range) << c.what;
  if (!c.in_range) return;
  // The sign is checked apart from the units because zero keeps one: -0 x 3 is negative with 0
  // units.
  EXPECT_EQ(v.negative, c.negative) << c.what;
  EXPECT_EQ(Text(v.units), c.units) << c.what;
  EXPECT_STREQ(RestName(v.rest), RestName(c.rest)) << c.what;
}

// Squared this is 10^74, about 246 bits, so the product case with it cannot fit in 128 bits. At
// scale 60 it stands for 10^14, which is 10^24 units.
const uint128 k10e37 = exact::Pow10(37);

// A product adds the scales and cuts the digits beyond ten decimals. 10^-11 x 5 has coefficient 5
// at scale 11: one digit is cut, 0 units remain, and 5 of 10 is exactly half. The range ends at
// 10^28, or 10^38 units, and that end is already outside. With 5 x 10^18 at total scale 29 the cut
// is 19 digits and leaves half; at scale 30 the same coefficient is only 0.05 of a unit.
INSTANTIATE_TEST_SUITE_P(
    Products, ScaledTest,
    testing::Values(
        ScaledCase{"exact", Op::kProduct, D("2.5"), D("1.95583"), true, false, "48895750000",
                   Rest::kNone},
        ScaledCase{"signs", Op::kProduct, D("-2.5"), D("1.95583"), true, true, "48895750000",
                   Rest::kNone},
        ScaledCase{"negative zero", Op::kProduct, D("-0"), D("3"), true, true, "0", Rest::kNone},
        ScaledCase{"two negatives", Op::kProduct, D("-2"), D("-3"), true, false, "60000000000",
                   Rest::kNone},
        // 0.00000000005 is half of 10^-10.
        ScaledCase{"half of a unit", Op::kProduct, D("0.00000000001"), D("5"), true, false, "0",
                   Rest::kHalf},
        ScaledCase{"below half", Op::kProduct, D("0.0000000000499"), D("1"), true, false, "0",
                   Rest::kBelowHalf},
        // Scale 30: the cut runs through two divisions; the half sits in the
        // upper one and a non-zero digit in the lower one lifts it.
        ScaledCase{"half and more, two steps", Op::kProduct, D("0.0000000000400000000000000001"),
                   D("1.25"), true, false, "0", Rest::kAboveHalf},
        ScaledCase{"half exactly, two steps", Op::kProduct,
                   Decimal{false, 4 * exact::Pow10(17), 28}, D("1.25"), true, false, "0",
                   Rest::kHalf},
        ScaledCase{"just below the range", Op::kProduct, D("9999999999999999999999999999.9"),
                   D("1"), true, false, "99999999999999999999999999999000000000", Rest::kNone},
        ScaledCase{"range ends at 10^28", Op::kProduct, D("1000000000000000000000000000"), D("10"),
                   false, false, "", Rest::kNone},
        // Coefficients of 64 bits take the 128-bit way: its ends of the range.
        ScaledCase{"64-bit coefficients, just below the range", Op::kProduct,
                   Decimal{false, exact::Pow10(19) - 1, 0}, Decimal{false, 999999999, 0}, true,
                   false, "99999999899999999990000000010000000000", Rest::kNone},
        ScaledCase{"64-bit coefficients, range ends at 10^28", Op::kProduct,
                   Decimal{false, exact::Pow10(18), 0}, Decimal{false, exact::Pow10(10), 0}, false,
                   false, "", Rest::kNone},
        ScaledCase{"64-bit coefficients, half in one step of 19 digits", Op::kProduct,
                   Decimal{false, 5 * exact::Pow10(18), 19}, Decimal{false, 1, 10}, true, false,
                   "0", Rest::kHalf},
        ScaledCase{"64-bit coefficients, scale beyond one step", Op::kProduct,
                   Decimal{false, 5 * exact::Pow10(18), 20}, Decimal{false, 1, 10}, true, false,
                   "0", Rest::kBelowHalf},
        ScaledCase{"256-bit product", Op::kProduct, Decimal{false, k10e37, 30},
                   Decimal{false, k10e37, 30}, true, false, "1000000000000000000000000",
                   Rest::kNone}));

// The class comes from comparing the remainder with half the divisor. For 2 / 3, 20000000000 / 3
// gives 6666666666 with remainder 2, and twice 2 exceeds 3, so the rest is above half. 7 x 10^-200
// / 3 has no units but must still report below half, not none, while a zero numerator reports none
// at the same scale. 10^27 / 0.1 reaches 10^28 and is refused; (10^19 - 1) / 10^-9 stays just
// inside.
INSTANTIATE_TEST_SUITE_P(
    Quotients, ScaledTest,
    testing::Values(
        ScaledCase{"a third", Op::kQuotient, D("1"), D("3"), true, false, "3333333333",
                   Rest::kBelowHalf},
        ScaledCase{"two thirds", Op::kQuotient, D("2"), D("3"), true, false, "6666666666",
                   Rest::kAboveHalf},
        ScaledCase{"half of a unit", Op::kQuotient, D("1"), D("20000000000"), true, false, "0",
                   Rest::kHalf},
        ScaledCase{"signs", Op::kQuotient, D("1"), D("-3"), true, true, "3333333333",
                   Rest::kBelowHalf},
        // More decimals in the amount than units kept: the power of ten
        // moves to the divisor.
        ScaledCase{"many decimals", Op::kQuotient, D("0.0000000000000000000000000015"), D("3"),
                   true, false, "0", Rest::kBelowHalf},
        ScaledCase{"many decimals, half", Op::kQuotient, D("0.0000000001500000"), D("3"), true,
                   false, "0", Rest::kHalf},
        // A divisor beyond 128 bits: 2 x 10^38 x 10^-48 / 4 is half a unit.
        ScaledCase{"wide divisor, half", Op::kQuotient, Decimal{false, 2 * exact::Pow10(38), 48},
                   Decimal{false, 4, 0}, true, false, "0", Rest::kHalf},
        ScaledCase{"wide divisor, above", Op::kQuotient,
                   Decimal{false, 2 * exact::Pow10(38) + 1, 48}, Decimal{false, 4, 0}, true, false,
                   "0", Rest::kAboveHalf},
        ScaledCase{"wide divisor, below", Op::kQuotient,
                   Decimal{false, 2 * exact::Pow10(38) - 1, 48}, Decimal{false, 4, 0}, true, false,
                   "0", Rest::kBelowHalf},
        ScaledCase{"divisor beyond 256 bits", Op::kQuotient, Decimal{false, 7, 200},
                   Decimal{false, 3, 0}, true, false, "0", Rest::kBelowHalf},
        ScaledCase{"zero over anything", Op::kQuotient, Decimal{true, 0, 200}, Decimal{false, 3, 0},
                   true, true, "0", Rest::kNone},
        ScaledCase{"range ends at 10^28", Op::kQuotient, D("1000000000000000000000000000"),
                   D("0.1"), false, false, "", Rest::kNone},
        ScaledCase{"64-bit numerator, just below the range", Op::kQuotient,
                   Decimal{false, exact::Pow10(19) - 1, 0}, Decimal{false, 1, 9}, true, false,
                   "99999999999999999990000000000000000000", Rest::kNone},
        ScaledCase{"64-bit numerator, range ends at 10^28", Op::kQuotient,
                   Decimal{false, exact::Pow10(19), 0}, Decimal{false, 1, 9}, false, false, "",
                   Rest::kNone},
        ScaledCase{"numerator beyond 256 bits", Op::kQuotient, Decimal{false, k10e37, 0},
                   Decimal{false, 1, 60}, false, false, "", Rest::kNone}));

// rounded counts units of the last decimal kept: "234" at 2 decimals means 2.34, and "13" at 0
// decimals means 13.
struct RoundCase {
  const char* what;
  const char* units;
  Rest rest;
  int decimals;
  const char* rounded;
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.what; }

class RoundedUnitsTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundedUnitsTest, RoundsHalvesAwayFromZero) {
  const RoundCase& c = GetParam();
  // Only the coefficient of the parsed text is used, as the count of units; the sign is set here
  // and the class comes from the case.
  const Scaled v{false, D(c.units).coefficient, c.rest};
  EXPECT_EQ(Text(exact::RoundedUnits(v, c.decimals)), c.rounded) << c.what;
  // The same units with the minus sign must give the same number, so RoundedUnits returns a
  // magnitude and the sign has to be taken from the Scaled.
  const Scaled negative{true, v.units, v.rest};
  EXPECT_EQ(Text(exact::RoundedUnits(negative, c.decimals)), c.rounded)
      << c.what << ": the magnitude rounds alike";
}

// Dropped digits and class must be judged together, in one step. 23349999999 with a rest above
// half is just under 2.335 and gives 233; rounding the last unit first would make 23350000000 and
// then wrongly 234. An exact 23350000000 is a tie and goes up to 234 even with no rest. At ten
// decimals no digit is dropped, so the class alone decides: 7 with a half becomes 8, with less it
// stays 7.
INSTANTIATE_TEST_SUITE_P(
    Places, RoundedUnitsTest,
    testing::Values(RoundCase{"tie at cents", "23350000000", Rest::kNone, 2, "234"},
                    RoundCase{"below the tie", "23349999999", Rest::kAboveHalf, 2, "233"},
                    RoundCase{"above the tie", "23350000000", Rest::kBelowHalf, 2, "234"},
                    RoundCase{"tie at units", "125000000000", Rest::kNone, 0, "13"},
                    RoundCase{"tie at thousandths", "625000000", Rest::kNone, 3, "63"},
                    RoundCase{"rest decides at ten", "7", Rest::kHalf, 10, "8"},
                    RoundCase{"rest below half at ten", "7", Rest::kBelowHalf, 10, "7"},
                    RoundCase{"carry into a new digit", "99950000000", Rest::kNone, 2, "1000"}));

TEST(WideInteger, MultipliesAndDividesAcrossLimbs) {
  // (2^128 - 1)^2 = 2^256 - 2^129 + 1.
  const uint128 max = ~uint128{0};
  // limb[0] is the lowest 64 bits. The upper half of the square is 2^128 - 2, hence all ones in
  // limb[3] and all but the lowest bit in limb[2]; the lower half is 1.
  exact::Uint256 square = exact::Multiply(max, max);
  EXPECT_EQ(square.limb[0], 1u);
  EXPECT_EQ(square.limb[1], 0u);
  EXPECT_EQ(square.limb[2], ~std::uint64_t{1});
  EXPECT_EQ(square.limb[3], ~std::uint64_t{0});
  // Doubling needs a 257th bit, and the overflow is reported by returning false.
  EXPECT_FALSE(exact::MultiplySmall(square, 2));

  // DivideSmall divides x in place and returns the remainder, so the three calls build on each
  // other: 10^76 falls to 10^57, then to 10^38, and only then is divided by 7. 10^19 is the
  // largest power of ten in 64 bits.
  exact::Uint256 x = exact::Multiply(exact::Pow10(38), exact::Pow10(38));
  EXPECT_EQ(exact::DivideSmall(x, 10000000000000000000u), 0u);
  EXPECT_EQ(exact::DivideSmall(x, 10000000000000000000u), 0u);
  EXPECT_EQ(exact::DivideSmall(x, 7), exact::Pow10(38) % 7);
  // Checked before Low128, which by itself would not show a quotient with bits left in the upper
  // limbs.
  EXPECT_TRUE(x.FitsUint128());
  EXPECT_EQ(Text(x.Low128()), Text(exact::Pow10(38) / 7));
  EXPECT_EQ(exact::DecimalDigits(exact::Pow10(38)), 39);
  // 2^128 - 1 is about 3.4 x 10^38, so it has 39 digits, as many as 10^38. Zero counts as no
  // digits, not one.
  EXPECT_EQ(exact::DecimalDigits(max), 39);
  EXPECT_EQ(exact::DecimalDigits(0), 0);
}

}  // namespace
