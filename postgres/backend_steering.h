// The steering data one server process converts with: the file the
// setting names, checked once per statement, read once for as long as it
// stays the same file. A server process runs one statement at a time on one
// thread; each parallel worker is a process of its own with its own copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "batch/exact_row.h"
#include "batch/steering_cache.h"
#include "tarvinel/date_cache.h"

namespace postgres {

class BackendSteering {
 public:
  // When path or the statement differs from the last call's, looks at the
  // file (one stat) and reads it again unless it is the one read and that
  // read can stand for it (tarvinel::DateCache::StillCurrent).
  void Check(const char* path, std::int64_t statement_stamp);

  // The data of a booking date, from the read Check kept or made.
  tarvinel::DateData Find(const tarvinel::DateKey& key) { return dates_->lookup.Find(key); }

  // The exact conversion rounding halves away from zero, or by the
  // payments rule.
  batch::ExactRowConverter& exact(bool payments) {
    return payments ? dates_->payments : dates_->exact;
  }

 private:
  struct Dates {
    explicit Dates(const std::string& path) : cache(path) {}
    tarvinel::DateCache cache;
    batch::DateLookup lookup{cache};
    batch::ExactRowConverter exact;
    batch::ExactRowConverter payments{exact::Rounding::kBgPayments};
  };

  std::string path_;
  std::int64_t stamp_ = 0;
  bool checked_ = false;
  std::unique_ptr<Dates> dates_;
};

}  // namespace postgres
