#include "batch/plain_lane.h"

#include <algorithm>

namespace batch {

int PlainLane::NewCurrency(std::uint32_t index) {
  // A ledger names a few dozen codes at most; the rows of any beyond the
  // lane's bound take the general path.
  if (currency_count_ == kMaxCurrencies) return -1;
  currencies_[index] = static_cast<std::int8_t>(++currency_count_);
  return static_cast<int>(currency_count_ - 1);
}

PlainLane::Table* PlainLane::FindTable(const tarvinel::LoadedData* data) {
  Table* found = nullptr;
  for (const std::unique_ptr<Table>& table : tables_) {
    if (table->data == data) found = table.get();
  }
  if (found == nullptr) {
    if (tables_.size() == kMaxTables) return nullptr;
    found = tables_.emplace_back(std::make_unique<Table>()).get();
    found->data = data;
  }
  recent_[RecentSlot(data)] = found;
  return found;
}

std::uint16_t PlainLane::NewPair(const tarvinel::LoadedData* data, const char* from,
                                 const char* to) {
  static_assert(kMaxTables * kMaxCurrencies * kMaxCurrencies < 0xFFFF,
                "every entry has a place in a table's 16 bits");
  LanePair& pair = pairs_.emplace_back();
  std::copy_n(from, 3, pair.from);
  std::copy_n(to, 3, pair.to);
  pair.key = PairKey(pair.from, pair.to);
  pair.data = data;
  return static_cast<std::uint16_t>(pairs_.size());
}

}  // namespace batch
