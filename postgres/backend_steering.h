// The steering data one server process converts with: the file the
// setting names, checked once per statement, and the data of every booking
// date met since that file was last seen to change. A server process runs
// one statement at a time on one thread, so nothing here is locked; each
// parallel worker is a process of its own with its own copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "batch/exact_row.h"
#include "batch/steering_cache.h"
#include "postgres/file_identity.h"
#include "tarvinel/date_cache.h"

namespace selvaran_pg {

// A file younger than this at its check is read again at the next
// statement: file times are coarse, so a rewrite in place with the same
// size inside one tick would otherwise go unseen.
inline constexpr std::int64_t kStableMarginNs = 2'000'000'000;

class BackendSteering {
 public:
  // Makes the data those of the file at path as it is now, when path or
  // the statement differs from the last call's: one stat per statement.
  void Check(const char* path, std::int64_t statement_stamp);

  // The data of a booking date, loaded on its first use. changed is set
  // when that load found the file no longer the one checked at the
  // statement's start; the data are then dropped and the result is empty.
  batch::DateData Find(const batch::DateKey& key, bool& changed);

  batch::ExactRowConverter& exact() { return dates_->exact; }

 private:
  struct Dates {
    explicit Dates(const std::string& path) : cache(path) {}
    tarvinel::DateCache cache;
    batch::DateLookup lookup{cache};
    batch::ExactRowConverter exact;
  };
  void Reset();

  std::string path_;
  std::int64_t stamp_ = 0;
  bool checked_ = false;
  FileIdentity identity_;
  bool stable_ = false;
  std::unique_ptr<Dates> dates_;
};

}  // namespace selvaran_pg
