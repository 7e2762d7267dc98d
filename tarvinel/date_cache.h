// The steering data of the booking dates a caller meets, read from one
// named steering-data file: each date loaded once and kept, so that the
// cost of many conversions does not depend on the order of their dates.
// Safe to share between threads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "rdmirva/service.h"
#include "rdmirva/types.h"
#include "tarvinel/loaded_data.h"

namespace tarvinel {

// What a conversion of a date converts with.
struct DateData {
  int16 code = 0;     // the load's result; a conversion of the date gets it unless it is 0
  char phase = '\0';  // the phase text; '\0' after a failed load
  const LoadedData* data = nullptr;  // null after a failed load
};

// Beyond this many dates (far more than a ledger's calendar holds), new
// dates are loaded for each call instead of kept, so that memory stays
// bounded whatever the dates asked for.
inline constexpr std::size_t kMaxCachedDates = std::size_t{1} << 18;

class DateCache {
 public:
  // Reads the file at path for the project entry of application (eight
  // characters), stamping each load with clock's time.
  explicit DateCache(std::string path, CalendarClock clock = SystemTime,
                     std::string application = kBlankApplication);

  // The data of a date, loaded on its first use and only then: the file is
  // read once per date, as it is at that moment; later changes to the file
  // are not seen. Safe to call from several threads; a date another thread
  // is loading is waited for, not loaded twice. The data stay valid and
  // unchanged as long as the cache.
  DateData Find(const DateKey& key);

  // Loads made so far, failed ones included.
  std::size_t loads() const;

  const std::string& path() const { return path_; }

 private:
  const std::string path_;
  const CalendarClock clock_;
  const std::string application_;
  mutable std::mutex mutex_;
  std::condition_variable loaded_;
  std::unordered_map<std::uint64_t, DateData> dates_;
  std::unordered_set<std::uint64_t> loading_;
  // Dates with the same rate table share one copy: the conversion reads
  // only the rate table of the loaded data, the phase is kept per date.
  std::unordered_map<std::string, std::unique_ptr<LoadedData>> tables_;
  std::size_t loads_ = 0;
};

// The eight key bytes as one number.
std::uint64_t PackDateKey(const DateKey& key);

}  // namespace tarvinel
