// The searched part of a result block's rate table, prepared once per load
// so that a conversion finds a code and its rate without parsing texts.
#pragma once

#include <bit>
#include <cstring>

#include "rdmirva/records.h"
#include "rdmirva/types.h"

namespace tarvinel {

// The three significant bytes of a currency code as one key: the bytes up
// to the first NUL, zero behind it. Two codes compare equal on three
// characters exactly when their keys are equal.
constexpr uint32 CodeKey(const char* iso) {
  // Unrolled: a byte past a NUL is never read.
  const auto byte = [iso](int i) {
    return static_cast<uint32>(static_cast<unsigned char>(iso[i]));
  };
  const uint32 first = byte(0);
  if (first == 0) return 0;
  const uint32 second = byte(1);
  if (second == 0) return first;
  return first | second << 8 | byte(2) << 16;
}

// CodeKey of a code cut to three characters (its fourth byte NUL), read
// as one word without a branch.
inline uint32 CutCodeKey(const char* iso) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32 word;
    std::memcpy(&word, iso, sizeof word);
    // The lowest byte flagged is the first NUL (flags above it may be
    // false); the bits below its flag are the bytes before it, and its
    // own, which are zero.
    const uint32 nul = (word - 0x01010101u) & ~word & 0x80808080u;
    return word & ((nul & (0u - nul)) - 1u);
  } else {
    return CodeKey(iso);
  }
}

// The rate text of an entry read as a number (before the division by 10^7;
// the zero test is made on it) and the fixed rate, units per euro.
double KursNumber(const tMVEBKuTa& entry);
double RateValue(const tMVEBKuTa& entry);

class RateView {
 public:
  // An empty table: every code is unknown.
  RateView();
  // Takes the entries 0 to Ind_letzter_Eintr inclusive (never past the
  // table): the ones the conversion searches.
  explicit RateView(const tMVEB& eb);

  // Index of the first searched entry whose code equals the first three
  // characters of iso (a NUL ends either code early), or -1.
  int16 Find(const char* iso) const { return FindKey(CodeKey(iso)); }
  int16 FindKey(uint32 key) const {
    for (uint32 slot = Slot(key);; slot = (slot + 1) % kSlots) {
      if (slot_index_[slot] == kEmpty) return -1;
      if (slot_key_[slot] == key) return slot_index_[slot];
    }
  }

  // The rate text of entry i read as a number, before the division by 10^7.
  double KursNumber(int16 i) const { return kurs_number_[i]; }
  // The fixed rate of entry i, units per euro.
  double Rate(int16 i) const { return rate_[i]; }
  // Entry i's currency has no minor unit.
  bool WholeUnits(int16 i) const { return whole_units_[i]; }

 private:
  static constexpr int kSlots = 128;  // a power of two, over twice the table
  static constexpr int8 kEmpty = -1;

  static uint32 Slot(uint32 key) { return (key * 2654435761u) >> 25; }

  // Open addressing from code key to the first entry index with that code.
  uint32 slot_key_[kSlots] = {};
  int8 slot_index_[kSlots];
  double kurs_number_[kKursTabEntries] = {};
  double rate_[kKursTabEntries] = {};
  bool whole_units_[kKursTabEntries] = {};
};

}  // namespace tarvinel
