/*
 * Answers a date from memory that belongs to one thread and asks the shared cache only when that
 * fails. A key with a day index goes through by_day_, whose entries point into distinct_, so that
 * days with equal data share one entry. Any other key is tried against the last key, then the hash
 * table.
 */
#include "batch/steering_cache.h"

#include <limits>

namespace batch {
std::int32_t DateLookup::DaySlot(const DateKey& key) {
  int year = 0, month = 0, day = 0;
  if (!ReadEightDigits(key, year, month, day)) return kNoDayIndex;
  return DayIndex(year, month, day);
}

DateData DateLookup::Remember(std::size_t day, const DateData& date) {
  std::size_t index = 0;
  while (index < distinct_.size() &&
         (distinct_[index].code != date.code || distinct_[index].phase != date.phase ||
          distinct_[index].data != date.data)) {
    ++index;
  }
  if (index == distinct_.size()) {
    // by_day_ entries have 16 bits and 0 means not met, so the last index that fits is 65534,
    // stored as 65535. Beyond that a new set of data is returned without being remembered.
    if (distinct_.size() >= std::numeric_limits<std::uint16_t>::max()) return date;
    distinct_.push_back(date);
  }
  if (by_day_.empty()) by_day_.assign(kDayIndexes, 0);
  by_day_[day] = static_cast<std::uint16_t>(index + 1);
  return date;
}

DateData DateLookup::Find(const DateKey& key, std::int32_t index) {
  if (index == kNoDayIndex) index = DaySlot(key);
  if (index != kNoDayIndex) {
    const auto day = static_cast<std::size_t>(index);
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
