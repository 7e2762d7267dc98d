// The conversion on words held against the general exact conversion: the
// same decimals for every amount the words take, on a table of cases and on
// random amounts of every pair of the euro's currencies at dates of every
// phase of the changeover, under both rounding rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "batch/steering_cache.h"
#include "exact/decimal.h"
#include "exact/exact_conversion.h"
#include "exact/exact_rates.h"
#include "rdmirva/return_codes.h"
#include "tests/batch/euro_ledger.h"
#include "tests/support/rate_table.h"

namespace {

using exact::Decimal;
using exact::Rounding;

std::string Text(const Decimal& value) { return exact::ToString(value); }

// Converts on words and, when they take the amount, checks the results
// against ConvertExact's; returns whether they took it.
bool WordsMatchExact(const exact::ExactRates& rates, const char* from, const Decimal& amount,
                     const char* to, Rounding rounding) {
  const exact::ConversionPlan plan = exact::PlanConversion(rates, from, to);
  EXPECT_EQ(plan.selection, exact::SelectionOf(rates, from, to));
  Decimal want_amount;
  Decimal want_diff;
  const Decimal no_rate;
  const int16 code = exact::ConvertExact(rates, from, amount, to, no_rate, no_rate, want_amount,
                                         want_diff, rounding);
  exact::WordResult words;
  if (amount.coefficient > UINT64_MAX ||
      !exact::ConvertOnWords(plan, amount.negative, static_cast<std::uint64_t>(amount.coefficient),
                             amount.scale, words, rounding)) {
    return false;
  }
  const std::string what = std::string(from) + " " + Text(amount) + " " + to;
  EXPECT_TRUE(plan.fixed_rates) << what;
  EXPECT_EQ(code, Rc0000) << what;
  EXPECT_EQ(Text(Decimal{words.negative, words.rounded, words.decimals}), Text(want_amount))
      << what;
  EXPECT_EQ(words.negative, want_amount.negative) << what;
  EXPECT_EQ(Text(Decimal{words.diff_negative, words.diff, exact::kKeptDecimals}), Text(want_diff))
      << what;
  EXPECT_EQ(words.diff_negative, want_diff.negative) << what;
  return true;
}

Decimal Amount(const char* text) {
  Decimal value;
  EXPECT_EQ(exact::ParseDecimal(text, exact::kMaxAmountDigits, value), exact::ParseStatus::kOk);
  return value;
}

// XTR 3 and SVN 7 per euro, CUR 7.4 without minor unit, DEM and FRF with
// their rates of 1999, NEG a negative rate, NAN a text without exact
// value, MKT no fixed rate.
testsupport::RateTable Table() {
  testsupport::RateTable t;
  t.Add("XTR", "+00030000000").Add("SVN", "+00070000000").Add("CUR", "+00074000000", '0');
  t.Add("DEM", "+00019558300").Add("FRF", "+00065595700").Add("NEG", "-00019558300");
  t.Add("NAN", "+nan00000000").Add("MKT", "+00000000000");
  return t;
}

struct WordCase {
  const char* what;
  const char* from;
  const char* amount;
  const char* to;
  bool on_words;  // the words take it
};

const WordCase kWordCases[] = {
    {"tie up", "EUR", "2.335", "EUR", true},
    {"negative tie", "EUR", "-2.345", "EUR", true},
    {"small negative keeps its sign", "EUR", "-0.004", "EUR", true},
    {"negative zero", "EUR", "-0", "EUR", true},
    {"cut below 10^-10 rounds away", "EUR", "0.00000000005", "EUR", true},
    {"times a rate, tie", "EUR", "0.335", "SVN", true},
    {"whole units", "EUR", "0.5", "CUR", true},
    {"whole units, negative", "EUR", "-1.35", "CUR", true},
    {"divided by a rate", "DEM", "100", "EUR", true},
    {"divided, repeating", "XTR", "1", "EUR", true},
    {"divided, rounded up to a cent", "SVN", "0.035", "EUR", true},
    // 62.08 DEM are 31.740999984... EUR: below the cent a hair short of a
    // tenth of one, the third decimal 0.
    {"divided, just below a tenth of a cent", "DEM", "62.08", "EUR", true},
    {"through the euro at three decimals", "DEM", "100", "FRF", true},
    {"through the euro, whole units", "FRF", "-12345.67", "CUR", true},
    {"through the euro, a half of the third decimal", "XTR", "0.0015", "SVN", true},
    {"a large amount", "EUR", "99999999999.99", "DEM", true},
    {"a product beyond a word", "EUR", "999999999999.99", "DEM", false},
    {"a divisor past the 64-bit cut", "DEM", "0.0000000000000000001", "EUR", true},
    {"a divisor beyond a word", "DEM", "0.0000000000000000000001", "EUR", false},
    {"a result beyond 18 digits", "EUR", "9999999999999999", "FRF", false},
    {"a negative rate", "NEG", "1", "EUR", false},
    {"a rate without exact value", "EUR", "1", "NAN", false},
    {"a market rate", "MKT", "1", "EUR", false},
    {"an unknown code", "EUR", "1", "XXX", false},
};

TEST(WordConversionTest, TableOfCases) {
  const exact::ExactRates rates(Table().Block());
  for (const Rounding rounding : {Rounding::kHalfAway, Rounding::kBgPayments}) {
    for (const WordCase& c : kWordCases) {
      EXPECT_EQ(WordsMatchExact(rates, c.from, Amount(c.amount), c.to, rounding), c.on_words)
          << c.what;
    }
  }
}

// A random amount: mostly cents of up to 10^7 units as ledgers book them,
// else any digits at any of the decimals a word holds.
Decimal RandomAmount(std::mt19937_64& random) {
  Decimal amount;
  amount.negative = random() % 4 == 0;
  if (random() % 2 == 0) {
    amount.coefficient = random() % 1000000000;
    amount.scale = 2;
  } else {
    amount.coefficient = random() >> (random() % 64);
    amount.scale = static_cast<int32>(random() % 19);
  }
  return amount;
}

// Every pair of the euro and its national currencies at dates before the
// euro, in its phases, between accessions, and after the dual period.
TEST(WordConversionTest, RandomAmountsOfEveryPairAndPhase) {
  batchtest::SteeringFile file;
  testsupport::ScopedTimeZone utc("UTC");
  batch::SteeringCache cache(file.path());
  std::vector<const char*> codes(std::begin(batchtest::kEuroCodes),
                                 std::end(batchtest::kEuroCodes));
  codes.push_back("EUR");
  std::mt19937_64 random(2002);
  for (const char* date : {"19981231", "19990104", "20010101", "20080101", "20150101", "20230101",
                           "20260101", "20260701"}) {
    batch::DateKey key{};
    std::copy(date, date + 8, key);
    const batch::DateData data = cache.Find(key);
    ASSERT_EQ(data.code, Rc0000) << date;
    const exact::ExactRates rates(data.data->block);
    for (const char* from : codes) {
      for (const char* to : codes) {
        const exact::ConversionPlan plan = exact::PlanConversion(rates, from, to);
        for (int i = 0; i < 12; ++i) {
          const Decimal amount = RandomAmount(random);
          const Rounding rounding = i % 3 == 0 ? Rounding::kBgPayments : Rounding::kHalfAway;
          const bool on_words = WordsMatchExact(rates, from, amount, to, rounding);
          // Cents of a ledger at fixed rates are all for the words.
          if (plan.fixed_rates && amount.scale == 2 && amount.coefficient < 1000000000) {
            EXPECT_TRUE(on_words) << date << " " << from << " " << Text(amount) << " " << to;
          }
        }
      }
    }
  }
}

}  // namespace
