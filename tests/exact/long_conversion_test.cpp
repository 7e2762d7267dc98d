/*
 * Checks exact::ConvertAtFixedRates on amounts given as text, from small ones up to 40 digits.
 * Both tests build the same RateTable and hand its block to ExactRates, which the conversion then
 * asks for rates by currency code. The first test compares the whole returned text, sign and
 * trailing zeros included; the second expects no value at all when a rate or the amount cannot be
 * used.
 */
#include "exact/long_conversion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "exact/exact_rates.h"
#include "tests/support/rate_table.h"

namespace {

using exact::Rounding;
using testsupport::RateTable;

struct Case {
  const char* amount;
  const char* from;
  const char* to;
  Rounding rounding;
  const char* expected;
};

// Printed by gtest for a failing case. The rounding is left out, so the two rows for 2000 BGN->EUR
// print alike.
std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.amount << ' ' << c.from << "->" << c.to;
}

constexpr Rounding kHalf = Rounding::kHalfAway;
// The rules part at 2000 BGN: 1022.5837... EUR becomes 1022.59 here but 1022.58 under kHalf.
// 1000.29 BGN is 511.4401... and stays 511.44 under this rule.
constexpr Rounding kBg = Rounding::kBgPayments;

// Expected results computed apart with Python's fractions (exact rationals,
// floor and half-away rounding written out), around the 28 digits of the
// fixed-width engine and far beyond them.
constexpr Case kCases[] = {
    // 28 digits, and 29 in both kinds of selection.
    {"9999999999999999999999999.999", "DEM", "EUR", kHalf, "5112918811962184852466727.68"},
    {"1234567890123456789012345.6789", "DEM", "EUR", kHalf, "631224539005668585210547.79"},
    {"12345678901234567890123456.789", "FRF", "DEM", kHalf, "3681041465431667764280305.03"},
    // 40 digits and more: to a currency without minor unit, the payments
    // rule mirrored for negatives, a triangulation.
    {"-123456789012345678901234567890123456.7891", "EUR", "ITL", kHalf,
     "-239045676860934567686093456768609345677"},
    {"98765432109876543210987654321098765432.10", "BGN", "EUR", kBg,
     "50497963580616179939456729020977674660.94"},
    {"-98765432109876543210987654321098765432.10", "BGN", "EUR", kBg,
     "-50497963580616179939456729020977674660.94"},
    {"1000000000000000000000000000000000000000", "ITL", "FRF", kHalf,
     "3387735181560422874908974471535478006.68"},
    {"1234567890123456789012345678901234567.005", "EUR", "EUR", kHalf,
     "1234567890123456789012345678901234567.01"},
    // The small cases the rules are stated with.
    {"2000", "BGN", "EUR", kBg, "1022.59"},
    {"1000.29", "BGN", "EUR", kBg, "511.44"},
    {"2000", "BGN", "EUR", kHalf, "1022.58"},
    {"9500", "EUR", "DEM", kHalf, "18580.39"},
    {"-0.004", "EUR", "EUR", kHalf, "-0.00"},
};

// The digits read with seven decimals: "+00019558300" is 1.95583. The '0' leaves ITL without
// decimals, and ZER is listed but has a zero rate.
RateTable Table() {
  RateTable t;
  t.Add("DEM", "+00019558300").Add("BGN", "+00019558300").Add("FRF", "+00065595700");
  t.Add("ITL", "+19362700000", '0').Add("ZER", "+00000000000");
  return t;
}

class LongConversion : public testing::TestWithParam<Case> {};

TEST_P(LongConversion, MatchesTheRationalComputation) {
  const RateTable table = Table();
  const exact::ExactRates rates(table.Block());
  const Case& c = GetParam();
  // A refusal compares unequal to the text, so it fails the case without a value being read.
  EXPECT_EQ(exact::ConvertAtFixedRates(rates, c.from, c.amount, c.to, c.rounding),
            std::string(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, LongConversion, testing::ValuesIn(kCases));

TEST(LongConversionRefusals, MarketRatesAndMalformedAmounts) {
  const RateTable table = Table();
  const exact::ExactRates rates(table.Block());
  // The first three rows pair a good amount with a currency that is absent (USD) or has a zero
  // rate (ZER). The other four use EUR and DEM, which convert elsewhere, so only the amount can
  // cause the refusal.
  for (const auto& [amount, from, to] : {std::tuple{"1", "USD", "EUR"},
                                         {"1", "EUR", "ZER"},
                                         {"1", "DEM", "USD"},
                                         {"", "EUR", "DEM"},
                                         {"1e5", "EUR", "DEM"},
                                         {"1.2.3", "EUR", "DEM"},
                                         {"-", "EUR", "DEM"}}) {
    EXPECT_FALSE(exact::ConvertAtFixedRates(rates, from, amount, to).has_value())
        << amount << ' ' << from << "->" << to;
  }
}

}  // namespace
