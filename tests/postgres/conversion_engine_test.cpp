// The extension's conversion without a server: the double engine gives
// TARVINEL's texts and the exact engine the exact call's, row by row in
// random date order; the texts it refuses; a file replaced during a
// statement.
#include "postgres/conversion_engine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "exact/exact_call.h"
#include "rdmirva/service.h"
#include "tarvinel/tarvinel.h"
#include "tests/batch/euro_ledger.h"

namespace {

// Checks selvaran_pg_convert against two references without a database: the double engine against
// TARVINEL and the exact engine against ConvertExactOnDate. Random rows from RowGenerator become
// requests through Request, and ExpectSame compares each answer in full. Three further tests use
// fixed tables or a rewritten file to pin the refusals, the payments rounding and the reuse of
// steering data. The statement stamp ties calls together: requests with one stamp count as one
// statement and share one read of the file.
struct Row {
  std::string amount, from, to, date, rate_from, rate_to;  // empty rate: NULL
};

// Amounts as numeric_out writes them (plain decimals), the euro, the
// national currencies and two without a fixed rate, dates before, in and
// after the dual period.
class RowGenerator {
 public:
  // Draws the fields one after another from the single random stream, so adding, dropping or
  // moving a draw changes the rows that follow.
  Row Next() {
    Row row;
    row.from = Code();
    row.to = Code();
    char text[48];
    // Days stop at 28, so each drawn date exists in its month, February included; the years run
    // from 1998 to 2027.
    std::snprintf(text, sizeof text, "%04zu%02zu%02zu", 1998 + Pick(30), 1 + Pick(12),
                  1 + Pick(28));
    row.date = text;
    const unsigned long long cents = random_() % 10000000000ULL;
    // The sign is written as text because cents is unsigned: 5 with a minus gives "-0.05". About
    // one amount in five gets a third decimal 5, so 12345 becomes "123.455", which lies halfway
    // between two cents.
    std::snprintf(text, sizeof text, "%s%llu.%02llu%s", Pick(4) == 0 ? "-" : "", cents / 100,
                  cents % 100, Pick(5) == 0 ? "5" : "");
    row.amount = text;
    row.rate_from = Rate();
    row.rate_to = Rate();
    return row;
  }

 private:
  // A value from 0 to n - 1; n must not be zero, since it is the divisor.
  std::size_t Pick(std::size_t n) { return random_() % n; }
  // Two draws in three take a code from the shared table. EUR stands twice among the four others,
  // so it gets half of the remaining third.
  std::string Code() {
    static const char* const kOthers[] = {"EUR", "EUR", "USD", "JPY"};
    if (Pick(3) != 0) return batchtest::kEuroCodes[Pick(std::size(batchtest::kEuroCodes))];
    return kOthers[Pick(std::size(kOthers))];
  }
  // Three of the eight texts are empty and become NULL in Request; "0" is kept apart from them as
  // a rate that is given but zero.
  std::string Rate() {
    static const char* const kRates[] = {"", "", "", "1.1", "0", "0.5", "157.25", "1936.27"};
    return kRates[Pick(std::size(kRates))];
  }
  // The fixed seed repeats the same rows on each run of a build, so a failing row can be met
  // again.
  std::mt19937_64 random_{19990101};
};

// The request only points at the amount, the rates and the file name, so row and file must outlive
// it and stay unchanged while it is used. The codes and the date are copied into it.
SelvaranPgRequest Request(const Row& row, SelvaranPgEngine engine, const std::string& file,
                          int64_t stamp) {
  SelvaranPgRequest request{};
  request.amount = row.amount.c_str();
  request.rate_from = row.rate_from.empty() ? nullptr : row.rate_from.c_str();
  request.rate_to = row.rate_to.empty() ? nullptr : row.rate_to.c_str();
  std::snprintf(request.from_code, sizeof request.from_code, "%s", row.from.c_str());
  std::snprintf(request.to_code, sizeof request.to_code, "%s", row.to.c_str());
  std::snprintf(request.date, sizeof request.date, "%s", row.date.c_str());
  request.engine = engine;
  request.rounding = SELVARAN_PG_HALF_AWAY;
  request.steering_file = file.c_str();
  request.statement_stamp = stamp;
  return request;
}

// Code 0 must come with the status CONVERTED and any other code with FAILED. The checks do not
// stop at the first difference, so one run shows all fields of a row that differ.
void ExpectSame(const SelvaranPgResult& got, int code, char phase, const char* amount,
                const char* cut, const Row& row) {
  const std::string what = row.amount + " " + row.from + " " + row.to + " " + row.date + " " +
                           row.rate_from + "/" + row.rate_to;
  EXPECT_EQ(got.status, code == 0 ? SELVARAN_PG_CONVERTED : SELVARAN_PG_FAILED) << what;
  EXPECT_EQ(got.code, code) << what;
  EXPECT_EQ(got.phase, phase) << what;
  EXPECT_STREQ(got.amount, amount) << what;
  EXPECT_STREQ(got.cut, cut) << what;
}

// An empty text skips the parser and gives a default Decimal, which is how the reference call
// receives a NULL rate.
exact::Decimal Exact(const std::string& text) {
  exact::Decimal value;
  if (!text.empty()) exact::ParseDecimal(text, exact::kMaxAmountDigits, value);
  return value;
}

TEST(ConversionEngineTest, BothEnginesAgreeWithTheLibraryRowByRow) {
  batchtest::SteeringFile file;  // also named by MIRVA_STEUDAT, for TARVINEL
  testsupport::ScopedTimeZone utc("UTC");
  RowGenerator generator;
  int converted = 0, refused = 0;
  for (int i = 0; i < 20000; ++i) {
    const Row row = generator.Next();
    // A new statement now and then: the file is checked again.
    const int64_t stamp = i / 1000;

    SelvaranPgResult got;
    const SelvaranPgRequest as_double = Request(row, SELVARAN_PG_DOUBLE, file.path(), stamp);
    selvaran_pg_convert(&as_double, &got);
    // TARVINEL gets its own arrays because the request is const. The sizes include the closing
    // NUL: three letters and one, eight digits and one.
    char iso_in[4], iso_out[4], date[9], amount_out[TARVINEL_TEXT_SIZE], phase[2],
        round_diff[TARVINEL_TEXT_SIZE];
    std::memcpy(iso_in, as_double.from_code, sizeof iso_in);
    std::memcpy(iso_out, as_double.to_code, sizeof iso_out);
    std::memcpy(date, as_double.date, sizeof date);
    // strtod gives 0 for an empty text, so a NULL rate and the rate "0" reach TARVINEL as the same
    // value.
    const int code = TARVINEL(iso_in, std::strtod(row.amount.c_str(), nullptr), iso_out, amount_out,
                              std::strtod(row.rate_from.c_str(), nullptr),
                              std::strtod(row.rate_to.c_str(), nullptr), date, phase, round_diff);
    ExpectSame(got, code, phase[0], amount_out, round_diff, row);

    const SelvaranPgRequest as_exact = Request(row, SELVARAN_PG_EXACT, file.path(), stamp);
    // The result block still holds the double engine's answer here, so a field the exact engine
    // failed to write would be compared with the old content.
    selvaran_pg_convert(&as_exact, &got);
    const exact::ExactCall call = exact::ConvertExactOnDate(
        SteeringSource{file.path().c_str(), SystemTime}, as_exact.from_code, Exact(row.amount),
        as_exact.to_code, Exact(row.rate_from), Exact(row.rate_to), as_exact.date);
    ExpectSame(got, call.code, call.phase, call.amount_out, call.round_diff, row);
    // Stops at the first row that differs. The counts below may then fail as well, merely because
    // the loop ended early; the row's own message is the one to read.
    if (HasFailure()) break;
    ++(call.code == 0 ? converted : refused);
  }
  // The rows reach both the conversions and the refusals.
  EXPECT_GT(converted, 10000);
  EXPECT_GT(refused, 1000);
}

TEST(ConversionEngineTest, RefusedTextsAndRules) {
  batchtest::SteeringFile file;
  const std::string many(29, '7');
  // Twenty digits in all: the exact engine refuses the rate for its length, while the double
  // engine converts with it.
  const std::string long_rate = "1." + std::string(19, '3');
  struct Case {
    const char* amount;
    const char* rate_from;
    SelvaranPgEngine engine;
    SelvaranPgRounding rounding;
    SelvaranPgStatus status;
  } const cases[] = {
      {"abc", nullptr, SELVARAN_PG_EXACT, SELVARAN_PG_HALF_AWAY, SELVARAN_PG_BAD_AMOUNT},
      {"abc", nullptr, SELVARAN_PG_DOUBLE, SELVARAN_PG_HALF_AWAY, SELVARAN_PG_BAD_AMOUNT},
      {many.c_str(), nullptr, SELVARAN_PG_EXACT, SELVARAN_PG_HALF_AWAY, SELVARAN_PG_AMOUNT_DIGITS},
      {many.c_str(), nullptr, SELVARAN_PG_DOUBLE, SELVARAN_PG_HALF_AWAY, SELVARAN_PG_AMOUNT_DIGITS},
      {"1", "x", SELVARAN_PG_EXACT, SELVARAN_PG_HALF_AWAY, SELVARAN_PG_BAD_RATE},
      {"1", "x", SELVARAN_PG_DOUBLE, SELVARAN_PG_HALF_AWAY, SELVARAN_PG_BAD_RATE},
      {"1", long_rate.c_str(), SELVARAN_PG_EXACT, SELVARAN_PG_HALF_AWAY, SELVARAN_PG_RATE_DIGITS},
      {"1", long_rate.c_str(), SELVARAN_PG_DOUBLE, SELVARAN_PG_HALF_AWAY, SELVARAN_PG_CONVERTED},
      {"1", nullptr, SELVARAN_PG_EXACT, SELVARAN_PG_BG_PAYMENTS, SELVARAN_PG_NO_RULE},
      {"1", nullptr, SELVARAN_PG_DOUBLE, SELVARAN_PG_BG_PAYMENTS, SELVARAN_PG_NO_RULE},
  };
  for (const Case& c : cases) {
    // The rate stays empty here and is set on the request below, where a case without a rate of
    // its own gets 1.1. USD needs one, and the case should fail only for the reason it names.
    const Row row{c.amount, "USD", "EUR", "20011231", "", ""};
    SelvaranPgRequest request = Request(row, c.engine, file.path(), 1);
    request.rate_from = c.rate_from != nullptr ? c.rate_from : "1.1";
    request.rounding = c.rounding;
    SelvaranPgResult got;
    selvaran_pg_convert(&request, &got);
    EXPECT_EQ(got.status, c.status) << c.amount << " " << request.rate_from;
    // got is not initialised, so the empty texts show that a refusal writes them itself.
    if (c.status != SELVARAN_PG_CONVERTED) {
      EXPECT_STREQ(got.amount, "");
      EXPECT_STREQ(got.cut, "");
    }
  }
}

// 2000 / 1.95583 is 1022.5837..., which half-away rounding takes to 1022.58 and the payments rule
// to 1022.59, because the third decimal is 3. 1000.29 gives 511.4401...; its third decimal is 0,
// so it stays 511.44 although digits follow. The negative amount moves away from zero like the
// positive one.
TEST(ConversionEngineTest, PaymentsRuleOnBgnToEur) {
  batchtest::SteeringFile file;
  struct Case {
    const char* amount;
    SelvaranPgRounding rounding;
    const char* converted;
  } const cases[] = {
      {"2000", SELVARAN_PG_HALF_AWAY, "102258e-2"},
      {"2000", SELVARAN_PG_BG_PAYMENTS, "102259e-2"},
      {"-2000", SELVARAN_PG_BG_PAYMENTS, "-102259e-2"},
      {"1000.29", SELVARAN_PG_BG_PAYMENTS, "51144e-2"},
  };
  for (const Case& c : cases) {
    const Row row{c.amount, "BGN", "EUR", "20260315", "", ""};
    SelvaranPgRequest request = Request(row, SELVARAN_PG_EXACT, file.path(), 1);
    request.rounding = c.rounding;
    SelvaranPgResult got;
    selvaran_pg_convert(&request, &got);
    EXPECT_EQ(got.status, SELVARAN_PG_CONVERTED) << c.amount;
    EXPECT_STREQ(got.amount, c.converted) << c.amount;
  }
}

TEST(ConversionEngineTest, AStatementConvertsOnTheFileAsItWasRead) {
  batchtest::SteeringFile file;
  // The two rows differ only in the date, so the second cannot be answered from a result kept for
  // the first date.
  const Row first{"100", "DEM", "EUR", "20011231", "", ""};
  const Row second{"100", "DEM", "EUR", "20011230", "", ""};
  SelvaranPgResult got;
  SelvaranPgRequest request = Request(first, SELVARAN_PG_EXACT, file.path(), 1);
  selvaran_pg_convert(&request, &got);
  // The rest means something only if the good file was really read before it is overwritten.
  ASSERT_EQ(got.status, SELVARAN_PG_CONVERTED);
  testsupport::WriteFile(file.path(), "not steering data");
  // A date the statement has not met yet comes from the same read.
  request = Request(second, SELVARAN_PG_EXACT, file.path(), 1);
  selvaran_pg_convert(&request, &got);
  EXPECT_EQ(got.status, SELVARAN_PG_CONVERTED);
  // 100 / 1.95583 is 51.129..., so 51.13, written as an integer with an exponent.
  EXPECT_STREQ(got.amount, "5113e-2");
  // The next statement reads the file as it is.
  request = Request(first, SELVARAN_PG_EXACT, file.path(), 2);
  selvaran_pg_convert(&request, &got);
  EXPECT_EQ(got.status, SELVARAN_PG_FAILED);
  EXPECT_EQ(got.code, 442);
  EXPECT_EQ(got.phase, '\0');
}

}  // namespace
