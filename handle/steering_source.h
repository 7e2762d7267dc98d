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
#include "handle/date_load.h"
#include "handle/file_identity.h"
#include "rdmirva/types.h"
#include "tarvinel/loaded_data.h"

namespace handle {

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
  Generation(const std::string& path, const ProjectName& project, const FileIdentity& identity,
             std::int64_t read_start_ns);

  // The data of a date, read on its first use. Safe from several threads.
  DateEntry Find(const DateKey& key);

  const FileIdentity& identity() const { return identity_; }
  // Whether the next call may keep this generation when the identity is
  // unchanged.
  bool trusted() const { return trusted_; }

 private:
  struct Tables {
    tarvinel::LoadedData data;
    exact::ExactRates exact;
  };

  const std::string& path_;
  const ProjectName& project_;
  const FileIdentity identity_;
  const bool trusted_;
  std::mutex mutex_;
  std::unordered_map<std::uint64_t, DateEntry> dates_;
  // Dates with the same rate table share one copy of it.
  std::unordered_map<std::string, std::unique_ptr<Tables>> tables_;
};

// Beyond this many dates in one generation, new dates are read for each
// call instead of kept, so that memory stays bounded.
inline constexpr std::size_t kMaxKeptDates = std::size_t{1} << 16;

class SteeringSource {
 public:
  // project: eight characters.
  SteeringSource(std::string path, const ProjectName& project);

  // The generation of the file as it is now: one stat; a new generation
  // when the identity changed or the current one is not trusted.
  std::shared_ptr<Generation> Current();

  const std::string& path() const { return path_; }

 private:
  const std::string path_;
  ProjectName project_;
  std::mutex mutex_;
  std::shared_ptr<Generation> current_;
};

}  // namespace handle
