#include "tarvinel/rate_view.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "tarvinel/conversion.h"

namespace tarvinel {

RateView::RateView() { std::fill(std::begin(slot_index_), std::end(slot_index_), kEmpty); }

RateView::RateView(const tMVEB& eb) : RateView() {
  const int32 last = std::min(eb.Ind_letzter_Eintr, kKursTabEntries - 1);
  for (int32 i = 0; i <= last; ++i) {
    const tMVEBKuTa& entry = eb.Kurs_Tab[i];
    kurs_number_[i] = tarvinel::KursNumber(entry);
    rate_[i] = tarvinel::RateValue(entry);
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

int16 RateView::FindKey(uint32 key) const {
  for (uint32 slot = Slot(key);; slot = (slot + 1) % kSlots) {
    if (slot_index_[slot] == kEmpty) return -1;
    if (slot_key_[slot] == key) return slot_index_[slot];
  }
}

}  // namespace tarvinel
