/*
 * Turns the rate texts of a result block into reduced exact decimals once, at construction, so
 * that later lookups only read a stored value or learn that none is usable.
 */
#include "exact/exact_rates.h"

#include <algorithm>
#include <cstring>

namespace exact {

bool ReadKurs(const taDez4p7& kurs, Decimal& rate) {
  const char* const text = kurs.Sign;
  Decimal number;
  if (ParseDecimalPrefix(text, text + strnlen(text, sizeof kurs), kMaxPow10Of128, number) !=
      ParseStatus::kOk) {
    return false;
  }
  number.scale = number.coefficient == 0 ? 0 : number.scale + kKursDecimals;
  // Trailing zeros go before the digit check, so they do not count against the limit: "19558300"
  // ends as 195583 with scale 5.
  while (number.scale > 0 && number.coefficient % 10 == 0) {
    number.coefficient /= 10;
    --number.scale;
  }
  // Digits as ParseDecimal counts them: the coefficient's, or the decimals
  // when they reach further.
  if (std::max(DecimalDigits(number.coefficient), int{number.scale}) > kMaxRateDigits) return false;
  rate = number;
  return true;
}

ExactRates::ExactRates(const tMVEB& eb) : view_(eb) {
  const int32 last = std::min(eb.Ind_letzter_Eintr, kKursTabEntries - 1);
  for (int32 i = 0; i <= last; ++i) {
    usable_[i] = ReadKurs(eb.Kurs_Tab[i].Kurs, rate_[i]) && !rate_[i].IsZero();
  }
}

}  // namespace exact
