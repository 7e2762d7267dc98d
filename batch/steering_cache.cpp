#include "batch/steering_cache.h"

#include <cstring>
#include <limits>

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
  auto loaded = std::make_unique<tarvinel::LoadedData>();
  std::unique_lock<std::mutex> lock(mutex_);
  // A date another thread is loading is waited for, not loaded twice.
  for (;;) {
    if (const auto it = dates_.find(packed); it != dates_.end()) return it->second;
    if (loading_.count(packed) == 0) break;
    loaded_.wait(lock);
  }
  loading_.insert(packed);
  lock.unlock();
  // The service keeps no state of its own, so loads of different dates
  // may overlap; only the maps need the lock.
  const int16 code = tarvinel::LoadSteeringData(key, *loaded);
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

std::size_t SteeringCache::loads() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return loads_;
}

std::size_t DateLookup::DaySlot(const DateKey& key) {
  int digits[sizeof(tDate)];
  for (std::size_t i = 0; i < sizeof(tDate); ++i) {
    if (key[i] < '0' || key[i] > '9') return kNoDay;
    digits[i] = key[i] - '0';
  }
  const int year = ((digits[0] * 10 + digits[1]) * 10 + digits[2]) * 10 + digits[3];
  const int month = digits[4] * 10 + digits[5];
  const int day = digits[6] * 10 + digits[7];
  if (year < kFirstYear || year >= kFirstYear + kYears || month < 1 || month > kMonths || day < 1 ||
      day > kDays) {
    return kNoDay;
  }
  return static_cast<std::size_t>(((year - kFirstYear) * kMonths + month - 1) * kDays + day - 1);
}

DateData DateLookup::Remember(std::size_t day, const DateData& date) {
  std::size_t index = 0;
  while (index < distinct_.size() &&
         (distinct_[index].code != date.code || distinct_[index].phase != date.phase ||
          distinct_[index].data != date.data)) {
    ++index;
  }
  if (index == distinct_.size()) {
    if (distinct_.size() >= std::numeric_limits<std::uint16_t>::max()) return date;
    distinct_.push_back(date);
  }
  if (by_day_.empty()) by_day_.assign(std::size_t{kYears} * kMonths * kDays, 0);
  by_day_[day] = static_cast<std::uint16_t>(index + 1);
  return date;
}

DateData DateLookup::Find(const DateKey& key) {
  const std::size_t day = DaySlot(key);
  if (day != kNoDay) {
    if (!by_day_.empty() && by_day_[day] != 0) return distinct_[by_day_[day] - 1];
    return Remember(day, shared_.Find(key));
  }
  const std::uint64_t packed = PackDateKey(key);
  if (has_last_ && packed == last_key_) return last_;
  const DateData* known = known_.Find(packed);
  const DateData date = known != nullptr ? *known : shared_.Find(key);
  if (known == nullptr && known_.size() < kMaxCachedDates) known_.Insert(packed, date);
  last_key_ = packed;
  last_ = date;
  has_last_ = true;
  return date;
}

}  // namespace batch
