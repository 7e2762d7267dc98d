#include "postgres/backend_steering.h"

#include "tarvinel/file_identity.h"

namespace postgres {

void BackendSteering::Check(const char* path, std::int64_t statement_stamp) {
  if (checked_ && dates_ && statement_stamp == stamp_ && path == path_) return;
  tarvinel::FileIdentity now;
  const bool present = tarvinel::StatIdentity(path, now);
  if (!dates_ || path != path_ || !present || !dates_->cache.StillCurrent(now)) {
    // The old read goes first: the new one may fail to allocate.
    dates_.reset();
    path_ = path;
    dates_ = std::make_unique<Dates>(path_);
  }
  stamp_ = statement_stamp;
  checked_ = true;
}

}  // namespace postgres
