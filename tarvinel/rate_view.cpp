#include "tarvinel/rate_view.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "tarvinel/decimal_text.h"

namespace tarvinel {
namespace {

constexpr double kRateScale = 1e7;  // taDez4p7: seven implied decimals

}  // namespace

double KursNumber(const tMVEBKuTa& entry) {
  // The usual text, a sign and eleven digits, is an integer below 10^11 and
  // so exactly a double; every other text goes through the parser.
  const taDez4p7& kurs = entry.Kurs;
  const char* text = reinterpret_cast<const char*>(&kurs);
  constexpr std::size_t kDigitsEnd = offsetof(taDez4p7, ONull);
  static_assert(offsetof(taDez4p7, Before) == sizeof kurs.Sign);
  if ((kurs.Sign[0] == '+' || kurs.Sign[0] == '-') && kurs.ONull[0] == '\0') {
    long long value = 0;
    std::size_t i = offsetof(taDez4p7, Before);
    for (; i < kDigitsEnd && text[i] >= '0' && text[i] <= '9'; ++i) {
      value = value * 10 + (text[i] - '0');
    }
    if (i == kDigitsEnd) {
      const auto number = static_cast<double>(value);
      return kurs.Sign[0] == '-' ? -number : number;
    }
  }
  return ParseDecimalPrefix(text, text + strnlen(text, sizeof kurs));
}

double RateValue(const tMVEBKuTa& entry) { return KursNumber(entry) / kRateScale; }

RateView::RateView() { std::fill(std::begin(slot_index_), std::end(slot_index_), kEmpty); }

RateView::RateView(const tMVEB& eb) : RateView() {
  const int32 last = std::min(eb.Ind_letzter_Eintr, kKursTabEntries - 1);
  for (int32 i = 0; i <= last; ++i) {
    const tMVEBKuTa& entry = eb.Kurs_Tab[i];
    // RateValue without reading the text twice.
    kurs_number_[i] = tarvinel::KursNumber(entry);
    rate_[i] = kurs_number_[i] / kRateScale;
    whole_units_[i] = entry.Anzahl_NKS[0] == '0';

    // The first entry of a code wins; later ones are never found.
    const uint32 key = CodeKey(entry.Iso_Code);
    uint32 slot = Slot(key);
    while (slot_index_[slot] != kEmpty && slot_key_[slot] != key) slot = (slot + 1) % kSlots;
    if (slot_index_[slot] == kEmpty) {
      slot_key_[slot] = key;
      slot_index_[slot] = static_cast<int8>(i);
    }
  }
}

}  // namespace tarvinel
