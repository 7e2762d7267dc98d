// The handle API against TARVINEL and on its own: the double engine row
// for row as TARVINEL, the exact engine's legal results, the row checks,
// the refused calls and handles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "handle/selvaran_handle.h"
#include "tarvinel/tarvinel.h"
#include "tests/batch/euro_ledger.h"
#include "tests/handle/handle_rows.h"

namespace {

using handletest::Convert;
using handletest::RowResult;
using handletest::TextColumn;

// Stands for a column the caller does not supply. RefusedCallsConvertNothing passes it as the
// date, which a call must have.
constexpr selvaran_column kAbsent = {nullptr, SELVARAN_COLUMN_ABSENT, 0};

// Opens one handle on the test's own steering file, without naming a project. file_ is a member,
// so it is built before SetUp opens its path and destroyed after TearDown has closed the handle.
class HandleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(selvaran_open(file_.path().c_str(), nullptr, &handle_), SELVARAN_OK);
  }
  // GoogleTest runs this even when the ASSERT in SetUp has failed, so handle_ can be null here;
  // HandleOpenTest closes null handles too.
  void TearDown() override { selvaran_close(handle_); }

  // One row of text columns.
  RowResult One(int32_t engine, const std::string& from, const std::string& amount,
                const std::string& to, const std::string& date, const std::string& rate_from = "",
                const std::string& rate_to = "") {
    // TextColumn cuts what does not fit, so the widths are chosen above the longest text of the
    // cases: the overlong amounts and rates have more than 60 characters and fit in 96,
    // "2001-12-31" fits in 16. A narrower column would shorten a bad text, and it might then pass
    // the check it is meant to fail.
    const TextColumn f({from}, 8), t({to}, 8), a({amount}, 96), d({date}, 16), rf({rate_from}, 96),
        rt({rate_to}, 96);
    // Convert takes the rates by pointer, so the descriptors need names that live through the
    // call. A rate left at "" still goes in as a column, one whose field is blank, and counts as
    // no rate.
    const selvaran_column rfc = rf.column(), rtc = rt.column();
    const auto result =
        Convert(handle_, engine, 1, f.column(), t.column(), a.column(), d.column(), &rfc, &rtc);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this method returns a
    // row. A row that fails its checks still leaves the call itself SELVARAN_OK; its reason is in
    // the row's code.
    EXPECT_EQ(result.call, SELVARAN_OK);
    return result.rows.at(0);
  }

  batchtest::SteeringFile file_;  // also MIRVA_STEUDAT, for TARVINEL
  selvaran_handle* handle_ = nullptr;
};

// TARVINEL on the same values, its texts as they come back.
RowResult Tarvinel(const char* from, double amount, const char* to, double rate_from,
                   double rate_to, int32_t date) {
  // Room for three letters or eight digits and the terminator. snprintf would cut a longer value
  // without notice, so callers pass three-letter codes and dates of the form YYYYMMDD.
  char iso_in[4], iso_out[4], date_text[9];
  std::snprintf(iso_in, sizeof iso_in, "%s", from);
  std::snprintf(iso_out, sizeof iso_out, "%s", to);
  std::snprintf(date_text, sizeof date_text, "%08d", static_cast<int>(date));
  char amount_out[TARVINEL_TEXT_SIZE], phase[2], cut[TARVINEL_TEXT_SIZE];
  RowResult row;
  // The steering file is not an argument: TARVINEL finds it through MIRVA_STEUDAT, so a
  // SteeringFile must exist while this runs.
  row.code =
      TARVINEL(iso_in, amount, iso_out, amount_out, rate_from, rate_to, date_text, phase, cut);
  row.amount = amount_out;
  row.cut = cut;
  row.phase = phase[0];
  return row;
}

// Builds 3000 random rows from a fixed seed, converts them twice in a batch, once with numbers and
// once with texts for amount and date, and holds both results against one TARVINEL call per row.
// Failing rows are compared as well, so codes, empty texts and phases must agree too.
TEST_F(HandleTest, DoubleEngineGivesTarvinelsResultsRowByRow) {
  std::mt19937_64 random(20011231);
  std::vector<std::string> codes(std::begin(batchtest::kEuroCodes),
                                 std::end(batchtest::kEuroCodes));
  // EUR is entered twice to be drawn more often. USD needs a market rate, so its rows depend on
  // the rate columns and fail where the rate is 0.
  codes.insert(codes.end(), {"EUR", "EUR", "USD", "CHF"});
  constexpr std::size_t kRows = 3000;
  std::vector<std::string> from(kRows), to(kRows), amount_texts(kRows), date_texts(kRows);
  std::vector<double> amounts(kRows), rates_from(kRows), rates_to(kRows);
  std::vector<int32_t> dates(kRows);
  std::uniform_int_distribution<std::size_t> code(0, codes.size() - 1);
  // Days stop at 28 so that each month drawn has the day and no row is lost to the calendar check.
  std::uniform_int_distribution<int> year(1998, 2027), month(1, 12), day(1, 28), digits(0, 9);
  for (std::size_t i = 0; i < kRows; ++i) {
    from[i] = codes[code(random)];
    to[i] = codes[code(random)];
    // Amounts with a cent part and some near half a cent.
    amounts[i] = std::ldexp(static_cast<double>(random() % (1u << 30)), -10) - 500000.0;
    // The steps of 1/1024 above run from -500000 to just under 548576, so both signs occur. Each
    // seventh amount becomes a whole number plus 0.005, which binary cannot hold exactly: the
    // double lies slightly beside the half cent, where a different order of operations would
    // change the rounding.
    if (i % 7 == 0) amounts[i] = std::round(amounts[i]) + 0.005;
    // Rates run from 0.50 to 10.49. A 0 means no rate; the steps 5 and 11 differ so that rows
    // occur with either rate missing, with both missing (row 0, row 55) and with none missing.
    rates_from[i] = i % 5 == 0 ? 0.0 : 0.5 + static_cast<double>(random() % 1000) / 100.0;
    rates_to[i] = i % 11 == 0 ? 0.0 : 0.5 + static_cast<double>(random() % 1000) / 100.0;
    // Packs the date as YYYYMMDD: 2001, 12 and 28 give 20011228.
    dates[i] = year(random) * 10000 + month(random) * 100 + day(random);
    char text[32];
    // Seventeen significant digits bring back the same double when the text is read. With fewer,
    // the text run could convert a slightly different amount and miss TARVINEL's result.
    std::snprintf(text, sizeof text, "%.17g", amounts[i]);
    amount_texts[i] = text;
    date_texts[i] = std::to_string(dates[i]);
  }
  const TextColumn f(from, 3), t(to, 3), a(amount_texts, 32), d(date_texts, 8);
  const selvaran_column amount = {amounts.data(), SELVARAN_COLUMN_DOUBLE, 0};
  const selvaran_column date = {dates.data(), SELVARAN_COLUMN_INT32, 0};
  const selvaran_column rate_from = {rates_from.data(), SELVARAN_COLUMN_DOUBLE, 0};
  const selvaran_column rate_to = {rates_to.data(), SELVARAN_COLUMN_DOUBLE, 0};
  // The rates stay double columns in both runs; the second run changes the amount and date columns
  // alone, so a difference between the runs comes from reading those texts.
  const auto numbers = Convert(handle_, SELVARAN_ENGINE_DOUBLE, kRows, f.column(), t.column(),
                               amount, date, &rate_from, &rate_to);
  // The same rows as texts read the same doubles.
  const auto texts = Convert(handle_, SELVARAN_ENGINE_DOUBLE, kRows, f.column(), t.column(),
                             a.column(), d.column(), &rate_from, &rate_to);
  ASSERT_EQ(numbers.call, SELVARAN_OK);
  ASSERT_EQ(texts.call, SELVARAN_OK);
  int converted = 0;
  for (std::size_t i = 0; i < kRows; ++i) {
    SCOPED_TRACE(from[i] + " " + amount_texts[i] + " " + to[i] + " " + date_texts[i]);
    const RowResult want =
        Tarvinel(from[i].c_str(), amounts[i], to[i].c_str(), rates_from[i], rates_to[i], dates[i]);
    // Both runs are held against the same TARVINEL row, which also makes them equal to each other.
    for (const RowResult& got : {numbers.rows[i], texts.rows[i]}) {
      EXPECT_EQ(got.code, want.code);
      EXPECT_EQ(got.amount, want.amount);
      EXPECT_EQ(got.cut, want.cut);
      EXPECT_EQ(got.phase, want.phase);
    }
    // Adds 1 for each row TARVINEL converts. More than 1500 of the 3000 must succeed, otherwise
    // the comparison could pass on rows that merely fail alike.
    converted += want.code == 0;
  }
  EXPECT_GT(converted, static_cast<int>(kRows) / 2);  // the table reaches the conversions
}

// The cut is the unrounded result less the rounded one, to ten decimals. 9500 EUR at 1.95583 is
// exactly 18580.385 DEM: the exact engine rounds the half cent up to 18580.39 and leaves -0.005,
// while the double engine gives 18580.38 and leaves +0.005.
TEST_F(HandleTest, ExactEngineGivesTheLegalResult) {
  // For DEM to ITL the euro amount in between is rounded to three decimals: 100 / 1.95583 gives
  // 51.129, times 1936.27 is 98999.54883, rounded to 99000 whole lire with a cut of -0.45117. A
  // market rate divides on the way to the euro: 10 USD at 0.9 are 11.1111111111 EUR, so 11.11 and
  // a cut of 0.0011111111.
  struct Case {
    const char *from, *amount, *to, *date, *rate_from, *rate_to;
    int32_t engine;
    // In the order amount, cut, phase, code. A missing market rate (463) empties the amount but
    // still reports cut "0" and the phase, unlike a row that fails its checks, which has neither.
    RowResult want;
  } cases[] = {
      {"EUR",
       "9500",
       "DEM",
       "20011231",
       "",
       "",
       SELVARAN_ENGINE_EXACT,
       {"1858039e-2", "-50000000e-10", '2', 0}},
      {"EUR",
       "9500",
       "DEM",
       "20011231",
       "",
       "",
       SELVARAN_ENGINE_DOUBLE,
       {"1858038e-2", "50000000e-10", '2', 0}},
      {"EUR",
       "1.005",
       "EUR",
       "20011231",
       "",
       "",
       SELVARAN_ENGINE_EXACT,
       {"101e-2", "-50000000e-10", '2', 0}},
      {"DEM",
       "100",
       "ITL",
       "20000615",
       "",
       "",
       SELVARAN_ENGINE_EXACT,
       {"99000", "-4511700000e-10", '2', 0}},
      {"USD",
       "10",
       "EUR",
       "20000615",
       "0.9",
       "",
       SELVARAN_ENGINE_EXACT,
       {"1111e-2", "11111111e-10", '2', 0}},
      {"EUR",
       "12345678901234567890.12345678",
       "EUR",
       "20000615",
       "",
       "",
       SELVARAN_ENGINE_EXACT,
       {"1234567890123456789012e-2", "34567800e-10", '2', 0}},
      {"USD", "10", "EUR", "20000615", "", "", SELVARAN_ENGINE_EXACT, {"", "0", '2', 463}},
      // Codes are read as the tool reads a ledger's: blanks around them and
      // the case of the letters do not count.
      {" eur\t",
       "9500",
       "dem",
       "20011231",
       "",
       "",
       SELVARAN_ENGINE_EXACT,
       {"1858039e-2", "-50000000e-10", '2', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.amount + " " + c.to + " engine " +
                 std::to_string(c.engine));
    const RowResult got = One(c.engine, c.from, c.amount, c.to, c.date, c.rate_from, c.rate_to);
    EXPECT_EQ(got.code, c.want.code);
    EXPECT_EQ(got.amount, c.want.amount);
    EXPECT_EQ(got.cut, c.want.cut);
    EXPECT_EQ(got.phase, c.want.phase);
  }
}

// The cut keeps its meaning under this rule: 2000 BGN are 1022.5837623924 EUR, raised to 1022.59,
// so the cut is -0.0062376076. Ordinary rounding gives 1022.58 and +0.0037623924. Digits behind
// the third decimal do not raise the cent: 511.4401558418 stays 511.44.
TEST_F(HandleTest, PaymentsRuleRoundsBgnToEurAndRefusesOtherPairs) {
  // The rounding rule is a flag joined to the engine number, not an engine of its own.
  constexpr int32_t kPayments = SELVARAN_ENGINE_EXACT | SELVARAN_ROUNDING_BG_PAYMENTS;
  const struct {
    const char *from, *amount, *to;
    int32_t engine;
    RowResult want;
  } cases[] = {
      // 1022.583... : a third decimal of 3 raises the cent.
      {"BGN", "2000", "EUR", kPayments, {"102259e-2", "-62376076e-10", '2', 0}},
      {"BGN", "2000", "EUR", SELVARAN_ENGINE_EXACT, {"102258e-2", "37623924e-10", '2', 0}},
      // 511.44015... : a third decimal of 0 keeps the cut to two.
      {"BGN", "1000.29", "EUR", kPayments, {"51144e-2", "1558418e-10", '2', 0}},
      // A negative amount mirrors the positive one.
      {"BGN", "-2000", "EUR", kPayments, {"-102259e-2", "62376076e-10", '2', 0}},
      {"BGN", "-1000.29", "EUR", kPayments, {"-51144e-2", "-1558418e-10", '2', 0}},
      {"bgn", "2000", "eur", kPayments, {"102259e-2", "-62376076e-10", '2', 0}},
      {"EUR", "1000", "BGN", kPayments, {"", "", '\0', SELVARAN_ROUNDING_NOT_FOR_PAIR}},
      {"DEM", "1000", "EUR", kPayments, {"", "", '\0', SELVARAN_ROUNDING_NOT_FOR_PAIR}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.amount + " " + c.to + " engine " +
                 std::to_string(c.engine));
    // A pair the rule does not cover fails as a row, with its own code, no texts and phase NUL,
    // while the call stays SELVARAN_OK.
    const RowResult got = One(c.engine, c.from, c.amount, c.to, "20260105");
    EXPECT_EQ(got.code, c.want.code);
    EXPECT_EQ(got.amount, c.want.amount);
    EXPECT_EQ(got.cut, c.want.cut);
    EXPECT_EQ(got.phase, c.want.phase);
  }
  // The rule belongs to the exact engine; other bits are no engine.
  for (const int32_t engine :
       {SELVARAN_ENGINE_DOUBLE | SELVARAN_ROUNDING_BG_PAYMENTS, SELVARAN_ENGINE_EXACT | 0x200, 2}) {
    // Here the engine argument itself is wrong, so the whole call is refused: the rule joined to
    // the double engine is an error and is not quietly dropped.
    EXPECT_EQ(selvaran_convert(handle_, engine, "BGN", "2000", "EUR", "20260105", nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              SELVARAN_BAD_ARGUMENT)
        << engine;
  }
}

// Each row has one bad field, and the code must name that field. The call succeeds, and the row's
// amount, cut and phase come back empty. None of these checks depends on the engine, so the same
// table runs through both.
TEST_F(HandleTest, RowsThatFailTheChecksGetTheirOwnCodes) {
  struct Case {
    const char *from, *amount, *to, *date, *rate_from, *rate_to;
    int32_t code;
  } cases[] = {
      {"DEMX", "1", "EUR", "20011231", "", "", SELVARAN_CODE_NOT_LETTERS},
      {"DE", "1", "EUR", "20011231", "", "", SELVARAN_CODE_NOT_LETTERS},
      {"D1M", "1", "EUR", "20011231", "", "", SELVARAN_CODE_NOT_LETTERS},
      {"D EM", "1", "EUR", "20011231", "", "", SELVARAN_CODE_NOT_LETTERS},
      {"DEM", "1", "EUR", "20010230", "", "", SELVARAN_DATE_NOT_CALENDAR},
      {"DEM", "1", "EUR", "2001-12-31", "", "", SELVARAN_DATE_NOT_CALENDAR},
      {"DEM", "1", "EUR", "31.12.2001", "", "", SELVARAN_DATE_NOT_CALENDAR},
      {"DEM", "1", "EUR", "2001123", "", "", SELVARAN_DATE_NOT_CALENDAR},
      {"DEM", "1", "EUR", "00000229", "", "", SELVARAN_DATE_NOT_CALENDAR},
      {"DEM", "12,50", "EUR", "20011231", "", "", SELVARAN_AMOUNT_NOT_NUMBER},
      {"DEM", "", "EUR", "20011231", "", "", SELVARAN_AMOUNT_NOT_NUMBER},
      {"DEM", "inf", "EUR", "20011231", "", "", SELVARAN_AMOUNT_NOT_NUMBER},
      {"USD", "1", "EUR", "20011231", "x", "", SELVARAN_RATE_NOT_NUMBER},
      // Texts longer than a ledger's number field, as selvaran batch reads them.
      {"EUR", "0.0000000000000000000000000000000000000000000000000000000000000001", "EUR",
       "20011231", "", "", SELVARAN_AMOUNT_NOT_NUMBER},
      {"USD", "1", "EUR", "20011231",
       "1.000000000000000000000000000000000000000000000000000000000000000", "",
       SELVARAN_RATE_NOT_NUMBER},
      {"USD", "1", "EUR", "20011231", "-1.1", "", SELVARAN_RATE_NOT_USABLE},
      // Checked also where the conversion would not use the rate.
      {"DEM", "1", "EUR", "20011231", "", "-2", SELVARAN_RATE_NOT_USABLE},
  };
  for (const int32_t engine : {SELVARAN_ENGINE_DOUBLE, SELVARAN_ENGINE_EXACT}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " " + c.amount + " " + c.to + " " + c.date + " engine " +
                   std::to_string(engine));
      const RowResult got = One(engine, c.from, c.amount, c.to, c.date, c.rate_from, c.rate_to);
      EXPECT_EQ(got.code, c.code);
      EXPECT_EQ(got.amount, "");
      EXPECT_EQ(got.cut, "");
      EXPECT_EQ(got.phase, '\0');
    }
  }
  // The limits of each engine.
  EXPECT_EQ(One(SELVARAN_ENGINE_EXACT, "EUR", "1" + std::string(28, '0'), "EUR", "20011231").code,
            SELVARAN_AMOUNT_TOO_MANY_DIGITS);
  // Twenty digits, 19 of them decimals, are still a number, so the code differs from
  // SELVARAN_RATE_NOT_NUMBER: the text reads well but exceeds what the exact engine takes.
  EXPECT_EQ(
      One(SELVARAN_ENGINE_EXACT, "USD", "1", "EUR", "20011231", "1." + std::string(19, '1')).code,
      SELVARAN_RATE_TOO_MANY_DIGITS);
  // 1e400 is a well-formed number above the largest double, about 1.8e308, hence its own code and
  // not SELVARAN_AMOUNT_NOT_NUMBER.
  EXPECT_EQ(One(SELVARAN_ENGINE_DOUBLE, "EUR", "1e400", "EUR", "20011231").code,
            SELVARAN_NOT_REPRESENTABLE);
}

// Double columns can carry values that no accepted text gives. Amounts, rates and expected codes
// line up by index: row 0 has a NaN amount and a usable rate, row 2 a usable amount and a NaN
// rate.
TEST_F(HandleTest, NonFiniteNumbersOfDoubleColumns) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<double> amounts = {kNan, kInf, 1, 1, 1, 1, 0.1};
  const std::vector<double> rates_to = {1, 1, kNan, -kInf, -0.5, -0.0, 1};
  const std::vector<int32_t> want = {SELVARAN_AMOUNT_NOT_FINITE,
                                     SELVARAN_AMOUNT_NOT_FINITE,
                                     SELVARAN_RATE_NOT_USABLE,
                                     SELVARAN_RATE_NOT_USABLE,
                                     SELVARAN_RATE_NOT_USABLE,
                                     SELVARAN_NO_MARKET_RATE,  // -0 is 0: no rate
                                     SELVARAN_OK};
  const std::size_t rows = amounts.size();
  // From EUR to USD the target rate is the one the conversion needs, so each bad value in rates_to
  // counts.
  const TextColumn f(std::vector<std::string>(rows, "EUR"), 3),
      t(std::vector<std::string>(rows, "USD"), 3);
  const std::vector<int32_t> dates(rows, 20011231);
  const selvaran_column amount = {amounts.data(), SELVARAN_COLUMN_DOUBLE, 0};
  const selvaran_column date = {dates.data(), SELVARAN_COLUMN_INT32, 0};
  const selvaran_column rate_to = {rates_to.data(), SELVARAN_COLUMN_DOUBLE, 0};
  for (const int32_t engine : {SELVARAN_ENGINE_DOUBLE, SELVARAN_ENGINE_EXACT}) {
    const auto result =
        Convert(handle_, engine, rows, f.column(), t.column(), amount, date, nullptr, &rate_to);
    ASSERT_EQ(result.call, SELVARAN_OK);
    for (std::size_t i = 0; i < rows; ++i) EXPECT_EQ(result.rows[i].code, want[i]) << i;
    // A double is taken by its shortest text: 0.1 EUR is 0.10 USD at 1.
    EXPECT_EQ(result.rows.back().amount, "10e-2");
  }
}

// The outcome depends on the day the test runs, so no fixed phase or amount is expected.
TEST_F(HandleTest, DatesThatStandForToday) {
  // Converted on today's local date: its phase, whichever it is.
  const std::vector<int32_t> numbers = {0, 99999999};
  const selvaran_column date = {numbers.data(), SELVARAN_COLUMN_INT32, 0};
  // At width 1 the amount "1" fills its field and has no NUL behind it, so the reader must stop at
  // the width.
  const TextColumn f({"EUR", "EUR"}, 3), t({"EUR", "EUR"}, 3), a({"1", "1"}, 1);
  const auto result =
      Convert(handle_, SELVARAN_ENGINE_DOUBLE, 2, f.column(), t.column(), a.column(), date);
  for (const RowResult& row : result.rows) {
    EXPECT_EQ(row.code, SELVARAN_OK);
    EXPECT_NE(std::strchr("123", row.phase), nullptr);
  }
  // As a text, a blank field means today too, beside the two forms that match the numbers 0 and
  // 99999999.
  for (const char* text : {"", "00000000", "99999999"}) {
    EXPECT_EQ(One(SELVARAN_ENGINE_EXACT, "EUR", "1", "EUR", text).code, SELVARAN_OK) << text;
  }
}

// A fault in the call's arguments refuses the call as a whole, unlike a bad row. The outputs are
// still written: each row gets the call's code and empty results, so a host that looks at the rows
// alone cannot take old values for new ones.
TEST_F(HandleTest, RefusedCallsConvertNothing) {
  const TextColumn f({"DEM"}, 3), t({"EUR"}, 3), a({"1"}, 1), d({"20011231"}, 8);
  const selvaran_column from = f.column(), to = t.column(), amount = a.column(), date = d.column();
  // This descriptor and the next two point at real data and are wrong in width or kind alone, so
  // the refusal cannot come from a null pointer.
  const selvaran_column zero_width = {a.column().data, SELVARAN_COLUMN_TEXT, 0};
  const selvaran_column int_amount = {a.column().data, SELVARAN_COLUMN_INT32, 0};
  const selvaran_column double_code = {a.column().data, SELVARAN_COLUMN_DOUBLE, 0};
  // Kind and width are valid and the data is missing: refused for one row, accepted further down
  // for a call of no rows.
  const selvaran_column no_data = {nullptr, SELVARAN_COLUMN_TEXT, 8};
  struct Case {
    const char* what;
    int32_t engine;
    const selvaran_column *from, *amount, *date, *rate_to;
    int32_t code;
  } cases[] = {
      {"unknown engine", 2, &from, &amount, &date, nullptr, SELVARAN_BAD_ARGUMENT},
      {"text of width 0", 0, &from, &zero_width, &date, nullptr, SELVARAN_BAD_ARGUMENT},
      {"integer amounts", 0, &from, &int_amount, &date, nullptr, SELVARAN_BAD_ARGUMENT},
      {"codes as doubles", 0, &double_code, &amount, &date, nullptr, SELVARAN_BAD_ARGUMENT},
      {"absent date", 0, &from, &amount, &kAbsent, nullptr, SELVARAN_BAD_ARGUMENT},
      {"no column", 0, nullptr, &amount, &date, nullptr, SELVARAN_NULL_ARGUMENT},
      {"no data", 1, &from, &amount, &date, &no_data, SELVARAN_NULL_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Start values that a refused call must replace, so that an output left untouched fails the
    // test.
    char digits[SELVARAN_DIGITS_SIZE] = "x";
    int32_t code = -1;
    char phase = 'x';
    // The outputs passed as null here are optional; the call still clears the ones it is given.
    EXPECT_EQ(selvaran_convert_rows(handle_, c.engine, 1, c.from, &to, c.amount, c.date, nullptr,
                                    c.rate_to, digits, nullptr, nullptr, nullptr, &phase, &code),
              c.code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(digits[0], '\0');
    EXPECT_EQ(phase, '\0');
  }
  int32_t code = -1;
  EXPECT_EQ(selvaran_convert_rows(nullptr, 0, 1, &from, &to, &amount, &date, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, &code),
            SELVARAN_NULL_ARGUMENT);
  // The code array is required, since it is the one place where a row can report its failure.
  EXPECT_EQ(selvaran_convert_rows(handle_, 0, 1, &from, &to, &amount, &date, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            SELVARAN_NULL_ARGUMENT);
  // No rows: nothing to read or write.
  EXPECT_EQ(selvaran_convert_rows(handle_, 0, 0, &no_data, &no_data, &no_data, &no_data, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &code),
            SELVARAN_OK);
  // A single conversion needs the amount text; the two rates behind the date may be null.
  EXPECT_EQ(selvaran_convert(handle_, 0, "DEM", nullptr, "EUR", "", nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
            SELVARAN_NULL_ARGUMENT);
}

// The single call returns digits and scale apart: "1858039" with scale 2 is 18580.39, and
// "-50000000" with scale 10 is -0.005. One rate is null and the other "", and both mean that no
// rate is given.
TEST_F(HandleTest, SingleConversionOfTexts) {
  char digits[SELVARAN_DIGITS_SIZE], cut[SELVARAN_DIGITS_SIZE], phase = 0;
  int8_t scale = -1, cut_scale = -1;
  EXPECT_EQ(selvaran_convert(handle_, SELVARAN_ENGINE_EXACT, "EUR", "9500", "DEM", "20011231",
                             nullptr, "", digits, &scale, cut, &cut_scale, &phase),
            SELVARAN_OK);
  EXPECT_STREQ(digits, "1858039");
  EXPECT_EQ(scale, 2);
  EXPECT_STREQ(cut, "-50000000");
  EXPECT_EQ(cut_scale, 10);
  EXPECT_EQ(phase, '2');
  // The rate "0" counts as none, so USD fails with 463. digits still holds "1858039" from the call
  // before, so the empty text afterwards shows that a failure clears it.
  EXPECT_EQ(selvaran_convert(handle_, SELVARAN_ENGINE_DOUBLE, "USD", "1", "EUR", "20011231", "0",
                             nullptr, digits, &scale, nullptr, nullptr, nullptr),
            463);
  EXPECT_STREQ(digits, "");
}

// Tells apart a path that cannot be read, a file without a record and a project that is not in the
// file, each with its own code.
TEST(HandleOpenTest, FilesAndProjectsThatDoNotOpen) {
  testsupport::TempDir dir;
  steerfile::Record record = batchtest::EuroRecord();
  steerfile::Project payroll;
  // Stored with a blank to fill eight characters, yet opened below as "PAYROLL": the caller need
  // not pad the name. The nine characters of "PAYROLL++" are refused as an argument and not
  // reported as an unknown project.
  payroll.Anwendung = "PAYROLL ";
  payroll.StichTag_Euro = "20000101";  // the dual period ends earlier for it
  record.projects.push_back(payroll);
  const std::string path = (dir.path() / "MIRVA.DAT").string();
  testsupport::WriteFile(path, steerfile::Serialize({record}));
  const std::string empty = (dir.path() / "EMPTY.DAT").string();
  testsupport::WriteFile(empty, "");
  struct Case {
    std::string path;
    const char* project;
    int32_t code;
  } cases[] = {
      {(dir.path() / "missing").string(), nullptr, SELVARAN_FILE_ERROR},
      {dir.path().string(), nullptr, SELVARAN_FILE_ERROR},
      {empty, nullptr, SELVARAN_NO_RECORD},
      {path, "OTHER", SELVARAN_NO_PROJECT},
      {path, "PAYROLL++", SELVARAN_BAD_ARGUMENT},
      {path, "", SELVARAN_OK},
      {path, "PAYROLL", SELVARAN_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + (c.project ? c.project : "(null)"));
    // Starts as an address that is not null and is no handle. The check below then proves that a
    // failed open sets the pointer to null, which the close after it relies on.
    selvaran_handle* handle = reinterpret_cast<selvaran_handle*>(&dir);
    EXPECT_EQ(selvaran_open(c.path.c_str(), c.project, &handle), c.code);
    EXPECT_EQ(handle == nullptr, c.code != SELVARAN_OK);
    selvaran_close(handle);
  }
  EXPECT_EQ(selvaran_open(nullptr, nullptr, nullptr), SELVARAN_NULL_ARGUMENT);
  selvaran_handle* handle = nullptr;
  EXPECT_EQ(selvaran_open(nullptr, nullptr, &handle), SELVARAN_NULL_ARGUMENT);
  EXPECT_EQ(selvaran_check(nullptr), SELVARAN_NULL_ARGUMENT);

  // The project's own key dates: 2001 is past its dual period.
  ASSERT_EQ(selvaran_open(path.c_str(), "PAYROLL", &handle), SELVARAN_OK);
  char phase = 0;
  // The default project still has phase '2' for DEM at the end of 2001. In phase '3' the Mark is
  // treated as a currency that needs a market rate, so the row fails with 463, and the phase is
  // reported all the same.
  EXPECT_EQ(selvaran_convert(handle, 0, "DEM", "1", "EUR", "20010101", nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, &phase),
            463);
  EXPECT_EQ(phase, '3');
  selvaran_close(handle);
}

TEST(HandleCodeTextTest, EveryCodeHasANameAndAText) {
  // The list is kept by hand, so a new code is covered once it is added here. 703 is left out
  // because it is not a code; it must give the fallback name below.
  for (int32_t code : {0,   403, 442, 443, 444, 462, 463, 464, 489, 490,
                       701, 702, 704, 705, 706, 707, 708, 709, 710, 711}) {
    EXPECT_STRNE(selvaran_code_name(code), "SELVARAN_UNKNOWN") << code;
    EXPECT_STRNE(selvaran_code_text(code), "unknown code") << code;
  }
  EXPECT_STREQ(selvaran_code_name(463), "SELVARAN_NO_MARKET_RATE");
  EXPECT_STREQ(selvaran_code_name(703), "SELVARAN_UNKNOWN");
  EXPECT_STREQ(selvaran_code_text(-1), "unknown code");
  // Compares the version the library reports with the one in the header this test was built with,
  // so a mismatched pair is noticed.
  EXPECT_EQ(selvaran_handle_version(), SELVARAN_HANDLE_VERSION);
}

}  // namespace
