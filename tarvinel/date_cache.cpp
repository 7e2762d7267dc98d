#include "tarvinel/date_cache.h"

#include <cstring>
#include <utility>

#include "rdmirva/return_codes.h"

namespace tarvinel {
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

DateCache::DateCache(std::string path, CalendarClock clock, std::string application)
    : path_(std::move(path)), clock_(clock), application_(std::move(application)) {}

DateData DateCache::Find(const DateKey& key) {
  const std::uint64_t packed = PackDateKey(key);
  auto loaded = std::make_unique<LoadedData>();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (const auto it = dates_.find(packed); it != dates_.end()) return it->second;
    if (loading_.count(packed) == 0) break;
    loaded_.wait(lock);
  }
  loading_.insert(packed);
  lock.unlock();
  // The service keeps no state of its own, so loads of different dates
  // may overlap; only the maps need the lock.
  const int16 code =
      LoadSteeringData(SteeringSource{path_.c_str(), clock_}, key, *loaded, application_.c_str());
  lock.lock();
  loading_.erase(packed);
  ++loads_;
  DateData date{code, '\0', nullptr};
  if (code == Rc0000) {
    date.phase = loaded->phase;
    auto [table, inserted] = tables_.try_emplace(RateTableBytes(loaded->block));
    if (inserted) table->second = std::move(loaded);
    date.data = table->second.get();
  }
  if (dates_.size() < kMaxCachedDates) dates_.emplace(packed, date);
  loaded_.notify_all();
  return date;
}

std::size_t DateCache::loads() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

}  // namespace tarvinel
