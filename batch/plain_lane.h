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

#include "batch/key_table.h"
#include "batch/summary.h"
#include "exact/exact_conversion.h"
#include "rdmirva/types.h"
#include "tarvinel/conversion.h"
#include "tarvinel/loaded_data.h"

namespace batch {

// One pair of currencies as the rate tables that give it the same
// conversion convert it: what its rows convert by, then their sums. A row
// reads two cache lines of it: the plan and the sums (exact engine), or
// the sums and the classified pair (double engine).
struct alignas(64) LanePair {
  exact::ConversionPlan plan;  // the exact engine's
  // The rows since the last hand-over to the pair's PairTotals (the
  // converter's pair_totals_[totals]), and their sums in units: the amounts
  // of 10^-amount_scale, the converted amounts of 10^-decimals (the
  // target's, fixed for the entry), the parts cut off of 10^-10. The sums
  // stay below 10^18 either way.
  alignas(64) std::uint64_t rows = 0;
  int64 amount = 0;
  int64 converted = 0;
  int64 round_diff = 0;
  int32 amount_scale = 0;
  int32 decimals = 0;
  std::uint32_t totals = 0;
  bool active = false;  // has rows since TakeTotals, and a place in PlainLane::active
  // Not usable: the pair's rows take the general path.
  bool usable = false;
  alignas(64) tarvinel::PairRates rates;  // the double engine's
  std::uint64_t key = 0;                  // PairKey
  // The next entry of the same key (another conversion of the pair), 1 +
  // its index, or 0.
  std::uint16_t next_of_key = 0;
};

class PlainLane {
 public:
  // How many currencies and rate tables the lane tells apart; rows of
  // others take the general path.
  static constexpr std::size_t kMaxCurrencies = 32;
  static constexpr std::size_t kMaxTables = 32;

  // The currency of a code of three upper-case letters, folded into 15
  // bits (five of each letter); -1 beyond the lane's bound.
  static std::uint32_t CodeIndex(const char* code) {
    return (static_cast<std::uint32_t>(code[0]) & 31u) |
           (static_cast<std::uint32_t>(code[1]) & 31u) << 5 |
           (static_cast<std::uint32_t>(code[2]) & 31u) << 10;
  }
  int CurrencyOf(const char* code) {
    const std::uint32_t index = CodeIndex(code);
    const int currency = currencies_[index];
    return currency != 0 ? currency - 1 : NewCurrency(index);
  }

  // The entries of one rate table.
  struct Table {
    const tarvinel::LoadedData* data = nullptr;
    // 1 + the index in pairs_ of source x kMaxCurrencies + target, 0 for none yet.
    std::array<std::uint16_t, kMaxCurrencies * kMaxCurrencies> entries{};
  };
  // A booking day as the lane keeps it: its phase and data, and the table
  // of its data.
  struct Day {
    char phase = '\0';
    const tarvinel::LoadedData* data = nullptr;
    Table* table = nullptr;
  };
  // The day of a DayIndex met before, or nullptr. Valid until RememberDay.
  const Day* KnownDay(std::int32_t index) const {
    if (static_cast<std::size_t>(index) >= day_places_.size()) return nullptr;
    const std::uint16_t place = day_places_[static_cast<std::size_t>(index)];
    return place != 0 ? &days_[place - 1u] : nullptr;
  }
  // The day of the phase and data of a date, kept by its DayIndex when it
  // has one; nullptr beyond the lane's bound of tables.
  const Day* RememberDay(std::int32_t index, char phase, const tarvinel::LoadedData* data);

  // The place of the entry of the pair of currencies (CurrencyOf) on the
  // day's table: 1 + the entry's index, 0 until it is set.
  static std::uint16_t& Place(const Day& day, int source, int target) {
    return day.table->entries[static_cast<std::size_t>(source) * kMaxCurrencies +
                              static_cast<std::size_t>(target)];
  }
  // The entry of the same key and conversion as pair, or a new one made
  // of it: 1 + its index.
  std::uint16_t Share(const LanePair& pair);

  LanePair& operator[](std::uint32_t index) { return pairs_[index]; }
  // The entries with rows since the last hand-over, in the order they began.
  std::vector<std::uint32_t> active;
  std::uint32_t IndexOf(const LanePair& pair) const {
    return static_cast<std::uint32_t>(&pair - pairs_.data());
  }

 private:
  // The currency of each folded code met so far, 1 + its number; 0 for none yet.
  std::array<std::uint8_t, std::size_t{1} << 15> currencies_{};
  std::size_t currency_count_ = 0;
  int NewCurrency(std::uint32_t index);

  // The table of data, searched for: once for each day of a run.
  Table* TableOf(const tarvinel::LoadedData* data);

  // By DayIndex (sized on the first day), 1 + the day's place in days_,
  // 0 for a day not met yet; the days of other dates in day_.
  std::vector<std::uint16_t> day_places_;
  std::vector<Day> days_;
  Day day_;

  // The first entry of each key, 1 + its index.
  KeyTable<std::uint16_t> first_of_key_;

  std::vector<std::unique_ptr<Table>> tables_;
  std::vector<LanePair> pairs_;
};

}  // namespace batch
