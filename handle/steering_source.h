// A steering-data file as a handle sees it: the data of each booking date
// read once per identity of the file, shared by the threads of the handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "exact/exact_rates.h"
#include "rdmirva/types.h"
#include "tarvinel/date_cache.h"
#include "tarvinel/date_key.h"
#include "tarvinel/file_identity.h"
#include "tarvinel/loaded_data.h"

namespace handle {

using tarvinel::DateKey;
using tarvinel::FileIdentity;

// An application name of eight characters and its terminator.
inline constexpr std::size_t kProjectLength = 8;
using ProjectName = char[kProjectLength + 1];

// What the rows of one booking date convert with.
struct DateEntry {
  int16 code = 0;     // the load's result; 0 when the data are there
  char phase = '\0';  // '\0' after a failed load
  const tarvinel::LoadedData* data = nullptr;
  const exact::ExactRates* exact = nullptr;
};

// The dates of one identity of the file. Entries stay valid and unchanged
// as long as the generation.
class Generation {
 public:
  // identity: the file's at read_start_ns, nullptr when it had none (the
  // generation is then never trusted).
  Generation(const std::string& path, const ProjectName& project, const FileIdentity* identity,
             std::int64_t read_start_ns);

  // The data of a date, read on its first use. Safe from several threads.
  DateEntry Find(const DateKey& key);

  const FileIdentity& identity() const { return identity_; }
  // Loads of dates made so far, failed ones included.
  std::size_t loads() const { return dates_.loads(); }
  // Whether the next call may keep this generation when the identity is
  // unchanged.
  bool trusted() const { return trusted_; }

 private:
  const FileIdentity identity_;
  const bool trusted_;
  tarvinel::DateCache dates_;
  std::mutex mutex_;
  // The exact rate tables, one per distinct rate table of the dates.
  std::unordered_map<const tarvinel::LoadedData*, std::unique_ptr<exact::ExactRates>> exact_;
};

// Nanoseconds of the clock the file times are compared with.
using NanosecondClock = std::int64_t (*)();

class SteeringSource {
 public:
  // project: eight characters.
  SteeringSource(std::string path, const ProjectName& project,
                 NanosecondClock clock = tarvinel::RealTimeNs);

  // The generation of the file as it is now: one stat; a new generation
  // when the identity changed or the current one is not trusted.
  std::shared_ptr<Generation> Current();

  const std::string& path() const { return path_; }

 private:
  const std::string path_;
  ProjectName project_;
  const NanosecondClock clock_;
  std::mutex mutex_;
  std::shared_ptr<Generation> current_;
};

}  // namespace handle
