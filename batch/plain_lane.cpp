#include "batch/plain_lane.h"

#include <algorithm>

#include "batch/date_format.h"

namespace batch {

int PlainLane::NewCurrency(std::uint32_t index) {
  // A ledger names a few dozen codes at most; the rows of any beyond the
  // lane's bound take the general path.
  if (currency_count_ == kMaxCurrencies) return -1;
  currencies_[index] = static_cast<std::uint8_t>(++currency_count_);
  return static_cast<int>(currency_count_ - 1);
}

PlainLane::Table* PlainLane::TableOf(const tarvinel::LoadedData* data) {
  for (const std::unique_ptr<Table>& table : tables_) {
    if (table->data == data) return table.get();
  }
  if (tables_.size() == kMaxTables) return nullptr;
  Table* const added = tables_.emplace_back(std::make_unique<Table>()).get();
  added->data = data;
  return added;
}

const PlainLane::Day* PlainLane::RememberDay(std::int32_t index, char phase,
                                             const tarvinel::LoadedData* data) {
  Table* const table = TableOf(data);
  if (table == nullptr) return nullptr;
  const Day day{phase, data, table};
  if (index == kNoDayIndex) {
    day_ = day;
    return &day_;
  }
  std::size_t place = 0;
  while (place < days_.size() && (days_[place].phase != phase || days_[place].data != data)) {
    ++place;
  }
  // A run's days have a few phases on a few tables; the places are 16 bits.
  constexpr std::size_t kMaxDays = 1024;
  if (place == days_.size()) {
    if (days_.size() == kMaxDays) {
      day_ = day;
      return &day_;
    }
    days_.push_back(day);
  }
  if (day_places_.empty()) day_places_.resize(kDayIndexes);
  day_places_[static_cast<std::size_t>(index)] = static_cast<std::uint16_t>(place + 1);
  return &days_[place];
}

std::uint16_t PlainLane::Share(const LanePair& pair) {
  static_assert(kMaxTables * kMaxCurrencies * kMaxCurrencies < 0xFFFF,
                "every entry has a place in a table's 16 bits");
  // The tables of a run mostly differ in currencies other than the pair's:
  // their rows share one entry, and the entries stay few enough for the cache.
  const std::uint16_t* first = first_of_key_.Find(pair.key);
  for (std::uint16_t at = first != nullptr ? *first : 0; at != 0; at = pairs_[at - 1].next_of_key) {
    const LanePair& other = pairs_[at - 1];
    if (other.usable == pair.usable && other.plan == pair.plan && other.rates == pair.rates) {
      return at;
    }
  }
  LanePair& added = pairs_.emplace_back(pair);
  added.next_of_key = first != nullptr ? *first : 0;
  const auto index = static_cast<std::uint16_t>(pairs_.size());
  // The new entry heads the key's list.
  first_of_key_.Insert(pair.key, index) = index;
  return index;
}

}  // namespace batch
