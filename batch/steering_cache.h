// Each converter thread's memo of the booking dates it meets, in front of
// the run's shared cache of steering data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "batch/date_format.h"
#include "batch/key_table.h"
#include "rdmirva/types.h"
#include "tarvinel/date_cache.h"

namespace batch {

// The run's shared cache: every date of the run loaded once from the
// run's steering-data file.
using SteeringCache = tarvinel::DateCache;
using DateKey = tarvinel::DateKey;
using DateData = tarvinel::DateData;
using tarvinel::kMaxCachedDates;
using tarvinel::PackDateKey;

// One thread's memo of the dates it has met, in front of the shared cache,
// so that rows of a known date take no lock.
class DateLookup {
 public:
  explicit DateLookup(SteeringCache& shared) : shared_(shared) {}
  // The data of key's date; index is its DayIndex where the caller has it
  // at hand, else kNoDayIndex.
  DateData Find(const DateKey& key, std::int32_t index = kNoDayIndex);

 private:
  // Calendar dates of 1900 to 2099 (DayIndex) have a place in a small array
  // of indices into distinct_; the days a ledger books on lie close
  // together there. Other keys go to the hash table.
  static std::int32_t DaySlot(const DateKey& key);
  DateData Remember(std::size_t day, const DateData& date);

  SteeringCache& shared_;
  std::vector<std::uint16_t> by_day_;  // 0 for a day not met yet, else 1 + index
  std::vector<DateData> distinct_;     // the different data the days have
  KeyTable<DateData> known_;
  // The date of the row before, which a ledger in date order repeats.
  std::uint64_t last_key_ = 0;
  DateData last_;
  bool has_last_ = false;
};

}  // namespace batch
