// One exact conversion on the steering data the service loads for a
// booking date, as a tool makes it for a single amount.
#include "exact/exact_call.h"

#include <gtest/gtest.h>

#include <string>

#include "rdmirva/return_codes.h"
#include "tests/batch/euro_ledger.h"

namespace {

// Reads with the amount limit even where the result serves as a rate. A failed reading is reported
// but does not stop the test, which would go on with whatever the Decimal then holds.
exact::Decimal D(const char* text) {
  exact::Decimal value;
  EXPECT_EQ(exact::ParseDecimal(text, exact::kMaxAmountDigits, value), exact::ParseStatus::kOk);
  return value;
}

class ExactCallTest : public ::testing::Test {
 protected:
  // Callers pass {} for a market rate they do not supply, which counts as the zero rate.
  exact::ExactCall Convert(const char* from, const exact::Decimal& amount, const char* to,
                           const exact::Decimal& rate1, const exact::Decimal& rate2,
                           const char* date) {
    return exact::ConvertExactOnDate(SteeringSource{file_.path().c_str(), SystemTime}, from, amount,
                                     to, rate1, rate2, date);
  }
  batchtest::SteeringFile file_;
  // Googletest builds the fixture anew for each test, so this object lives around the whole test
  // body and its conversions.
  testsupport::ScopedTimeZone utc_{"UTC"};
};

TEST_F(ExactCallTest, ConvertsOnTheDataOfTheBookingDate) {
  // -34500 x 1.95583 = -67476.135 lies on a half and rounds away from zero to -67476.14. The
  // difference is exact minus rounded, hence +0.005.
  const exact::ExactCall call = Convert("EUR", D("-34500"), "DEM", {}, {}, "20011231");
  EXPECT_EQ(call.code, Rc0000);
  EXPECT_EQ(call.phase, '2');
  EXPECT_STREQ(call.amount_out, "-6747614e-2");
  EXPECT_STREQ(call.round_diff, "50000000e-10");
}

TEST_F(ExactCallTest, CurrencyNotYetJoinedTakesTheMarketRate) {
  // HRK joins in 2023: in 2001 its rate is the zero rate.
  const exact::ExactCall without = Convert("HRK", D("1"), "EUR", {}, {}, "20011231");
  EXPECT_EQ(without.code, Rc02_MarktKursNull);
  EXPECT_EQ(without.phase, '2');
  EXPECT_STREQ(without.amount_out, "");
  EXPECT_STREQ(without.round_diff, "0");
  // The source currency takes rate1: 15 / 7.5 = 2.00. The fixed rate on this date is zero, so the
  // passed rate is used.
  const exact::ExactCall with = Convert("HRK", D("15"), "EUR", D("7.5"), {}, "20011231");
  EXPECT_EQ(with.code, Rc0000);
  EXPECT_STREQ(with.amount_out, "200e-2");
}

TEST_F(ExactCallTest, BeforeTheDualPeriodEveryRateIsZero) {
  // One day before the euro began. DEM has no usable rate yet and no market rate is passed, so the
  // code is the same as for HRK above, but the phase is 1.
  const exact::ExactCall call = Convert("DEM", D("1"), "EUR", {}, {}, "19981231");
  EXPECT_EQ(call.code, Rc02_MarktKursNull);
  EXPECT_EQ(call.phase, '1');
}

TEST(ExactCallLoadTest, AFailedLoadGivesTheServiceCode) {
  testsupport::TempDir dir;
  // The directory is fresh and the file is never created, so the load has nothing to open. The
  // string is kept in a variable because the source takes a bare pointer to it.
  const std::string none = (dir.path() / "none.dat").string();
  const exact::ExactCall call = exact::ConvertExactOnDate(SteeringSource{none.c_str(), SystemTime},
                                                          "DEM", D("1"), "EUR", {}, {}, "20011231");
  EXPECT_EQ(call.code, Rc03_DateiFehler);
  // No phase was found, which tells a failed load from a failed conversion, where the phase is
  // set.
  EXPECT_EQ(call.phase, '\0');
  EXPECT_STREQ(call.amount_out, "");
}

}  // namespace
