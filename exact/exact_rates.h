// The rate table of a result block prepared for exact conversions once per
// load: the lookup and the currency classes of the double path, and the
// exact value of every fixed rate.
#pragma once

#include "exact/decimal.h"
#include "rdmirva/records.h"
#include "rdmirva/types.h"
#include "tarvinel/rate_view.h"

namespace exact {

// The Kurs texts hold seven implied decimals.
inline constexpr int kKursDecimals = 7;

// The exact fixed rate of a Kurs text, units per euro: the decimal prefix
// of the text from Sign to its first NUL (within the field), divided by
// 10^kKursDecimals. False when that value has more than kMaxRateDigits
// digits.
bool ReadKurs(const taDez4p7& kurs, Decimal& rate);

class ExactRates {
 public:
  // An empty table: every code is unknown.
  ExactRates() = default;
  // Takes the entries the conversion searches, 0 to Ind_letzter_Eintr
  // inclusive, never past the table.
  explicit ExactRates(const tMVEB& eb);

  // Index of the first searched entry with the first three characters of
  // iso as its code, or -1; the same entry the double path finds.
  int16 Find(const char* iso) const { return view_.Find(iso); }
  // Entry i has a fixed rate: its rate text does not read as zero. The
  // double path's test, so that both paths select the same rule.
  bool HasFixedRate(int16 i) const { return view_.KursNumber(i) != 0.0; }
  // The exact fixed rate of entry i, or nullptr when its text has no exact
  // value in range (too many digits, or no digits where the double path
  // reads an infinity or NaN).
  const Decimal* FixedRate(int16 i) const { return usable_[i] ? &rate_[i] : nullptr; }
  // Entry i's currency has no minor unit.
  bool WholeUnits(int16 i) const { return view_.WholeUnits(i); }

 private:
  tarvinel::RateView view_;
  Decimal rate_[kKursTabEntries] = {};
  bool usable_[kKursTabEntries] = {};
};

}  // namespace exact
