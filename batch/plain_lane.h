// What a converter keeps for the rows of a plain ledger, the rows nearly
// every ledger is made of: each pair of currencies on each rate table set
// up once, found again by two small tables instead of hashed keys, with
// the pair's totals summed in machine words until they are handed to its
// PairTotals. The rows themselves are converted by RowConverter's
// ConvertPlainRows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "batch/summary.h"
#include "exact/exact_conversion.h"
#include "rdmirva/types.h"
#include "tarvinel/conversion.h"
#include "tarvinel/loaded_data.h"

namespace batch {

// One pair of currencies on one rate table.
struct LanePair {
  // Set up on its first row; not usable: the pair's rows take the general path.
  bool set_up = false;
  bool usable = false;
  std::uint64_t key = 0;  // PairKey
  const tarvinel::LoadedData* data = nullptr;
  exact::ConversionPlan plan;  // the exact engine's
  tarvinel::PairRates rates;   // the double engine's
  // The rows since the last hand-over to the pair's PairTotals (the
  // converter's totals_[totals]), and their sums in units: the amounts of
  // 10^-amount_scale, the converted amounts of 10^-decimals, the parts cut
  // off of 10^-10. The sums stay below 10^18 either way.
  bool active = false;  // has rows in the chunk, and a place in PlainLane::active
  std::uint32_t totals = 0;
  std::uint64_t rows = 0;
  int32 amount_scale = 0;
  int32 decimals = 0;
  int64 amount = 0;
  int64 converted = 0;
  int64 round_diff = 0;
};

class PlainLane {
 public:
  // How many currencies and rate tables the lane tells apart; rows of
  // others take the general path.
  static constexpr std::size_t kMaxCurrencies = 32;
  static constexpr std::size_t kMaxTables = 32;

  // The entry of the pair on data, made on first use (usable false, key
  // and data set); nullptr beyond the lane's bounds. Valid until the next call.
  LanePair* Find(const tarvinel::LoadedData* data, const CodeText& from, const CodeText& to) {
    const int source = CurrencyOf(from);
    const int target = CurrencyOf(to);
    if ((source | target) < 0) return nullptr;
    Table* const table = TableOf(data);
    if (table == nullptr) return nullptr;
    std::uint16_t& entry = table->entries[static_cast<std::size_t>(source) * kMaxCurrencies +
                                          static_cast<std::size_t>(target)];
    if (entry == 0) entry = NewPair(data, from, to);
    return &pairs_[entry - 1];
  }

  LanePair& operator[](std::uint32_t index) { return pairs_[index]; }
  // The entries with rows since the last hand-over, in the order they began.
  std::vector<std::uint32_t> active;
  std::uint32_t IndexOf(const LanePair& pair) const {
    return static_cast<std::uint32_t>(&pair - pairs_.data());
  }

 private:
  struct Table {
    const tarvinel::LoadedData* data = nullptr;
    // 1 + the index in pairs_ of source x kMaxCurrencies + target, 0 for none yet.
    std::array<std::uint16_t, kMaxCurrencies * kMaxCurrencies> entries{};
  };

  // The slot of a code: its three letters as a number, hashed into a small
  // table of the codes met so far.
  static constexpr std::size_t kCodeSlots = 2 * kMaxCurrencies;
  int CurrencyOf(const CodeText& code) {
    const std::uint32_t word =
        static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) |
        static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 8 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 16;
    for (std::size_t slot = (word * 0x9E3779B1u) >> 26;; slot = (slot + 1) % kCodeSlots) {
      if (codes_[slot] == word) return currencies_[slot];
      if (codes_[slot] == 0) return NewCurrency(word, slot);
    }
  }
  int NewCurrency(std::uint32_t word, std::size_t slot);

  // The rate tables by their data's address, hashed into a small table of
  // the ones met last, else searched for.
  static constexpr int kRecentBits = 6;
  static std::size_t RecentSlot(const tarvinel::LoadedData* data) {
    return static_cast<std::size_t>(
        (reinterpret_cast<std::uintptr_t>(data) * 0x9E3779B97F4A7C15u) >> (64 - kRecentBits));
  }
  Table* TableOf(const tarvinel::LoadedData* data) {
    Table* const recent = recent_[RecentSlot(data)];
    return recent != nullptr && recent->data == data ? recent : FindTable(data);
  }
  Table* FindTable(const tarvinel::LoadedData* data);

  // Adds the entry of a pair; returns 1 + its index.
  std::uint16_t NewPair(const tarvinel::LoadedData* data, const CodeText& from, const CodeText& to);

  static_assert(kCodeSlots == 64, "the slot of a code is the top six bits of its hash");
  std::array<std::uint32_t, kCodeSlots> codes_{};  // 0: a free slot (no code is all NUL)
  std::array<std::int8_t, kCodeSlots> currencies_{};
  std::size_t currency_count_ = 0;
  std::vector<std::unique_ptr<Table>> tables_;
  std::array<Table*, std::size_t{1} << kRecentBits> recent_{};
  std::vector<LanePair> pairs_;
};

}  // namespace batch
