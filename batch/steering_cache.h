// The steering data of the booking dates a run meets, each date loaded
// once and kept for the run, so that the cost of a ledger does not depend
// on the order of its dates. Shared read-only by the run's threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "batch/key_table.h"
#include "rdmirva/types.h"
#include "tarvinel/loaded_data.h"

namespace batch {

// A load key as ResolveDateKey writes it: eight characters, NUL-padded.
using DateKey = char[tarvinel::kDateTextSize];

// What a row of a date converts with.
struct DateData {
  int16 code = 0;     // the load's result; a row of the date gets it unless it is 0
  char phase = '\0';  // the phase text; '\0' after a failed load
  const tarvinel::LoadedData* data = nullptr;  // null after a failed load
};

// Beyond this many dates (far more than a ledger's calendar holds), new
// dates are loaded for each row instead of kept, so that memory stays
// bounded whatever the date column holds.
inline constexpr std::size_t kMaxCachedDates = std::size_t{1} << 18;

class SteeringCache {
 public:
  // The data of a date, loaded on its first use and only then. Safe to
  // call from several threads; the data stay valid and unchanged as long
  // as the cache.
  DateData Find(const DateKey& key);

  // Loads made so far, failed ones included.
  std::size_t loads() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable loaded_;
  std::unordered_map<std::uint64_t, DateData> dates_;
  std::unordered_set<std::uint64_t> loading_;
  // Dates with the same rate table share one copy: the conversion reads
  // only the rate table of the loaded data, the phase is kept per date.
  std::unordered_map<std::string, std::unique_ptr<tarvinel::LoadedData>> tables_;
  std::size_t loads_ = 0;
};

// One thread's memo of the dates it has met, in front of the shared cache,
// so that rows of a known date take no lock.
class DateLookup {
 public:
  explicit DateLookup(SteeringCache& shared) : shared_(shared) {}
  DateData Find(const DateKey& key);

 private:
  // Calendar dates of 1900 to 2099, the ones ledgers hold, have a place in
  // a small array of indices into distinct_; the days a ledger books on lie
  // close together there. Other keys go to the hash table.
  static constexpr int kFirstYear = 1900;
  static constexpr int kYears = 200;
  static constexpr int kMonths = 12;
  static constexpr int kDays = 31;
  static constexpr std::size_t kNoDay = static_cast<std::size_t>(-1);
  static std::size_t DaySlot(const DateKey& key);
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

// The eight key bytes as one number.
std::uint64_t PackDateKey(const DateKey& key);

}  // namespace batch
