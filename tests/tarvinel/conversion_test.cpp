#include "tarvinel/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "rdmirva/field.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/rate_view.h"
#include "tests/support/rate_table.h"

namespace {

using tarvinel::ConvertAmount;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using testsupport::RateTable;

struct Result {
  int16 code;
  std::string amount;
  std::string diff;
};

Result Convert(const tMVEB& eb, const char* from, double amount, const char* to, double drate1 = 0,
               double drate2 = 0) {
  char amount_out[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  std::memset(amount_out, 'x', sizeof amount_out);
  std::memset(round_diff, 'x', sizeof round_diff);
  // The caller's code buffers are four bytes with a NUL at position 3.
  char iso_in[4] = {};
  char iso_out[4] = {};
  std::strncpy(iso_in, from, 3);
  std::strncpy(iso_out, to, 3);
  const int16 code =
      ConvertAmount(eb, iso_in, amount, iso_out, drate1, drate2, amount_out, round_diff);
  return {code, amount_out, round_diff};
}

// Rate 3 (XTR) and rate 7 (SVN) per euro, two decimals; CUR with six
// decimals of 7.4 and no minor unit; ZER listed without a fixed rate and no
// minor unit.
RateTable Table() {
  RateTable t;
  t.Add("XTR", "+00030000000").Add("SVN", "+00070000000").Add("CUR", "+00074000000", '0');
  t.Add("ZER", "+00000000000", '0');
  return t;
}

struct SelectionCase {
  const char* what;
  const char* from;
  double amount;
  const char* to;
  double drate1, drate2;
  int16 code;
  const char* amount_out;
  const char* round_diff;
};

TEST(Conversion, EverySelectionNumber) {
  const RateTable table = Table();
  const SelectionCase cases[] = {
      {"0 euro-euro", "EUR", 2.331, "EUR", 0, 0, 0, "233e-2", "10000000e-10"},
      {"1 euro-fixed", "EUR", 1, "SVN", 0, 0, 0, "700e-2", "0e-10"},
      {"2 euro-market", "EUR", 10, "USD", 0, 2.5, 0, "2500e-2", "0e-10"},
      {"2 euro-market, zero rate", "EUR", 10, "USD", 0, 0, 463, "", "0"},
      {"10 fixed-euro", "XTR", 1, "EUR", 0, 0, 0, "33e-2", "33333333e-10"},
      {"11 fixed-fixed, euro rounded to 0.333", "XTR", 1, "SVN", 0, 0, 0, "233e-2", "10000000e-10"},
      {"12 fixed-market", "XTR", 1, "USD", 0, 7, 0, "233e-2", "10000000e-10"},
      {"12 fixed-market, zero rate", "XTR", 1, "USD", 0, 0, 463, "", "0"},
      {"20 market-euro", "USD", 10, "EUR", 4, 0, 0, "250e-2", "0e-10"},
      {"20 market-euro, zero rate", "USD", 10, "EUR", 0, 5, 463, "", "0"},
      {"21 market-fixed", "USD", 1, "SVN", 3, 0, 0, "233e-2", "10000000e-10"},
      {"21 market-fixed, zero rate", "USD", 1, "SVN", 0, 5, 463, "", "0"},
      {"22 market-market", "USD", 1, "GBP", 3, 7, 0, "233e-2", "10000000e-10"},
      {"22 market-market, zero source rate", "USD", 1, "GBP", 0, 7, 463, "", "0"},
      {"22 market-market, zero target rate", "USD", 1, "GBP", 3, 0, 463, "", "0"},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = Convert(table.Block(), c.from, c.amount, c.to, c.drate1, c.drate2);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.amount, c.amount_out);
    EXPECT_EQ(r.diff, c.round_diff);
  }
}

TEST(Conversion, TargetWithoutMinorUnitGetsWholeUnits) {
  const RateTable table = Table();
  Result r = Convert(table.Block(), "EUR", 1, "CUR");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.amount, "7");
  EXPECT_EQ(r.diff, "4000000000e-10");
  // The euro and codes outside the table always count hundredths.
  EXPECT_EQ(Convert(table.Block(), "CUR", 7.4, "EUR").amount, "100e-2");
  EXPECT_EQ(Convert(table.Block(), "CUR", 7.4, "USD", 0, 1).amount, "100e-2");
}

// A listed code with the zero rate converts like an unlisted one, with the
// caller's market rate, but keeps its index for the decimals.
TEST(Conversion, ZeroRateActsAsUnlistedButKeepsItsDecimals) {
  const RateTable table = Table();
  Result r = Convert(table.Block(), "EUR", 1, "ZER", 0, 7.4);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.amount, "7");
  EXPECT_EQ(Convert(table.Block(), "ZER", 10, "EUR", 2, 0).amount, "500e-2");
  EXPECT_EQ(Convert(table.Block(), "ZER", 10, "EUR", 0, 0).code, 463);
}

TEST(Conversion, CodesCompareOnThreeCharacters) {
  const RateTable table = Table();
  char amount_out[32], round_diff[32];
  // Four-character buffers without a NUL at position 3 still compare on three.
  char euro[] = {'E', 'U', 'R', 'X', '\0'};
  char svn[] = {'S', 'V', 'N', 'Y', '\0'};
  EXPECT_EQ(ConvertAmount(table.Block(), euro, 1, svn, 0, 0, amount_out, round_diff), 0);
  EXPECT_STREQ(amount_out, "700e-2");
  // "EU" is not the euro: it is unlisted, so it needs a market rate.
  EXPECT_EQ(Convert(table.Block(), "EU", 1, "EUR").code, 463);
}

// A code's key holds its bytes up to the first NUL or the third, and none
// behind them; the buffers are exactly as long as their texts, so that a
// sanitizer sees any read past a NUL.
TEST(Conversion, CodeKeysStopAtTheFirstNul) {
  const char empty[1] = {'\0'};
  const char one[2] = {'D', '\0'};
  const char two[3] = {'D', 'E', '\0'};
  const char three[4] = {'D', 'E', 'M', '\0'};
  const char four[5] = {'D', 'E', 'M', 'X', '\0'};
  const char inner_nul[4] = {'D', '\0', 'M', '\0'};
  EXPECT_EQ(tarvinel::CodeKey(empty), 0u);
  EXPECT_EQ(tarvinel::CodeKey(one), 0x44u);
  EXPECT_EQ(tarvinel::CodeKey(two), 0x4544u);
  EXPECT_EQ(tarvinel::CodeKey(three), 0x4d4544u);
  EXPECT_EQ(tarvinel::CodeKey(four), tarvinel::CodeKey(three));
  EXPECT_EQ(tarvinel::CodeKey(inner_nul), tarvinel::CodeKey(one));
  static_assert(tarvinel::CodeKey("EUR") == 0x525545u);
}

TEST(Conversion, SearchIncludesTheCountedIndexAndStopsAtTheTable) {
  RateTable table = Table();  // four entries, indices 0 to 3
  table.Count(2);             // entry 2 (CUR) is still searched, entry 3 (ZER) is not
  EXPECT_EQ(Convert(table.Block(), "EUR", 1, "CUR").amount, "7");
  EXPECT_EQ(Convert(table.Block(), "EUR", 1, "ZER", 0, 7.4).amount, "740e-2");
  table.Count(-1);  // nothing is searched, not even entry 0
  EXPECT_EQ(Convert(table.Block(), "XTR", 1, "EUR").code, 463);

  RateTable full;
  for (int i = 0; i < kKursTabEntries - 1; ++i) full.Add("AAA", "+00010000000");
  full.Add("LST", "+00020000000");
  full.Count(1000);  // a count beyond the table never reads past entry 49
  EXPECT_EQ(Convert(full.Block(), "EUR", 1, "LST").amount, "200e-2");
  EXPECT_EQ(Convert(full.Block(), "EUR", 1, "NON", 0, 3).amount, "300e-2");
}

TEST(Conversion, EmptyEntriesMatchNoCode) {
  RateTable table;
  table.Count(0);  // entry 0 is searched but empty
  EXPECT_EQ(Convert(table.Block(), "EUR", 1, "DEM", 0, 3).amount, "300e-2");
}

TEST(Conversion, NegativeAmountsKeepTheSignAndRoundAwayFromZero) {
  const RateTable table = Table();
  Result r = Convert(table.Block(), "EUR", -0.125, "EUR");
  EXPECT_EQ(r.amount, "-13e-2");
  EXPECT_EQ(r.diff, "50000000e-10");
  EXPECT_EQ(Convert(table.Block(), "XTR", -1, "SVN").amount, "-233e-2");
  EXPECT_EQ(Convert(table.Block(), "EUR", -2.5, "CUR", 0, 0).amount, "-19");
}

// The euro amount between two national currencies is rounded to three
// decimals with halves away from zero: 0.0625 becomes 0.063, not 0.062.
TEST(Conversion, IntermediateEuroRoundsHalvesAway) {
  RateTable table;
  table.Add("ONE", "+00010000000").Add("TWO", "+00010000000");
  Result r = Convert(table.Block(), "ONE", 0.0625, "TWO");
  EXPECT_EQ(r.amount, "6e-2");
  EXPECT_EQ(r.diff, "30000000e-10");
}

TEST(Conversion, RealRates) {
  RateTable table;
  table.Add("DEM", "+00019558300").Add("ITL", "+19362700000", '0');
  EXPECT_EQ(Convert(table.Block(), "DEM", 100, "EUR").amount, "5113e-2");
  EXPECT_EQ(Convert(table.Block(), "DEM", 100, "EUR").diff, "-8118804e-10");
  EXPECT_EQ(Convert(table.Block(), "DEM", 100, "ITL").amount, "99000");
  EXPECT_EQ(Convert(table.Block(), "DEM", 100, "ITL").diff, "-4511700000e-10");
}

struct FaultCase {
  const char* what;
  const char* from;
  double amount;
  const char* to;
  double drate1, drate2;
};

// Values that are not finite numbers, or texts that would not fit the
// caller's 32 bytes, give 464 with no amount text.
TEST(Conversion, UnrepresentableValuesGive464) {
  RateTable table = Table();
  table.Add("INF", "+inf        ").Add("NAN", "nan         ");
  const FaultCase cases[] = {
      {"NaN amount", "EUR", kNaN, "EUR", 0, 0},
      {"infinite amount", "XTR", kInf, "EUR", 0, 0},
      {"NaN source market rate", "USD", 1, "EUR", kNaN, 0},
      {"infinite target market rate", "EUR", 1, "USD", 0, kInf},
      {"infinite market rate that would give zero", "USD", 1, "EUR", kInf, 0},
      {"infinite fixed rate", "INF", 1, "EUR", 0, 0},
      {"NaN fixed rate", "EUR", 1, "NAN", 0, 0},
      {"overflow to infinity", "EUR", 1e307, "SVN", 0, 0},
      {"text longer than 31 characters", "EUR", 1e27, "EUR", 0, 0},
      {"sign makes it 32 characters", "EUR", -1e25, "EUR", 0, 0},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = Convert(table.Block(), c.from, c.amount, c.to, c.drate1, c.drate2);
    EXPECT_EQ(r.code, Rc02_NichtDarstellbar);
    EXPECT_EQ(r.amount, "");
    EXPECT_EQ(r.diff, "0");
  }
  // The largest that fits: 28 digits and "e-2".
  const Result fits = Convert(table.Block(), "EUR", 1e25, "EUR");
  EXPECT_EQ(fits.code, 0);
  EXPECT_EQ(fits.amount, "1000000000000000150726508544e-2");
}

TEST(Conversion, RateTextsReadAsSevenImpliedDecimals) {
  tMVEBKuTa entry{};
  std::memcpy(entry.Kurs.Sign, "+00025000000", 12);
  EXPECT_EQ(tarvinel::RateValue(entry), 2.5);
  std::memcpy(&entry.Kurs, &kZeroRate, sizeof kZeroRate);
  EXPECT_EQ(tarvinel::RateValue(entry), 0.0);
  // ONull holding digits (a separator field that was not one) is read as
  // part of the field, but never beyond it.
  std::memcpy(entry.Kurs.Sign, "+0002500000012", 14);
  std::memcpy(entry.Whgs_Nr, "999", 3);
  EXPECT_EQ(tarvinel::RateValue(entry), 2500000012 / 1e7);
}

}  // namespace
