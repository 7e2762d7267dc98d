#include "batch/steering_cache.h"

#include <cstring>

#include "rdmirva/return_codes.h"

namespace batch {
namespace {

static_assert(sizeof(tDate) == sizeof(std::uint64_t));

// What the conversion reads of a loaded block: the count of searched
// entries and the table itself.
std::string RateTableBytes(const tMVEB& block) {
  std::string bytes(sizeof block.Ind_letzter_Eintr + sizeof block.Kurs_Tab, '\0');
  std::memcpy(bytes.data(), &block.Ind_letzter_Eintr, sizeof block.Ind_letzter_Eintr);
  std::memcpy(bytes.data() + sizeof block.Ind_letzter_Eintr, block.Kurs_Tab, sizeof block.Kurs_Tab);
  return bytes;
}

}  // namespace

std::uint64_t PackDateKey(const DateKey& key) {
  std::uint64_t packed;
  std::memcpy(&packed, key, sizeof packed);
  return packed;
}

DateData SteeringCache::Find(const DateKey& key) {
  const std::uint64_t packed = PackDateKey(key);
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (const auto it = dates_.find(packed); it != dates_.end()) return it->second;
  }
  // The service keeps no state of its own, so loads of several threads may
  // overlap; only the maps need the lock.
  auto loaded = std::make_unique<tarvinel::LoadedData>();
  const int16 code = tarvinel::LoadSteeringData(key, *loaded);

  const std::lock_guard<std::mutex> lock(mutex_);
  ++loads_;
  if (const auto it = dates_.find(packed); it != dates_.end()) return it->second;
  DateData date{code, '\0', nullptr};
  if (code == Rc0000) {
    date.phase = loaded->phase;
    auto [table, inserted] = tables_.try_emplace(RateTableBytes(loaded->block));
    if (inserted) table->second = std::move(loaded);
    date.data = table->second.get();
  }
  if (dates_.size() < kMaxCachedDates) dates_.emplace(packed, date);
  return date;
}

std::size_t SteeringCache::loads() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

DateData DateLookup::Find(const DateKey& key) {
  const std::uint64_t packed = PackDateKey(key);
  if (const auto it = known_.find(packed); it != known_.end()) return it->second;
  const DateData date = shared_.Find(key);
  if (known_.size() < kMaxCachedDates) known_.emplace(packed, date);
  return date;
}

}  // namespace batch
