#include "postgres/backend_steering.h"

namespace selvaran_pg {

void BackendSteering::Reset() {
  dates_.reset();
  dates_ = std::make_unique<Dates>(path_);
}

void BackendSteering::Check(const char* path, std::int64_t statement_stamp) {
  if (checked_ && dates_ && statement_stamp == stamp_ && path == path_) return;
  const FileIdentity now = IdentityOf(path);
  // A missing or young file is looked at afresh every statement.
  const bool same_file = dates_ && path == path_ && now == identity_ && stable_ && now.present;
  if (path != path_) path_ = path;
  if (!same_file) Reset();
  identity_ = now;
  stable_ = StableFor(now, NowNs(), kStableMarginNs);
  stamp_ = statement_stamp;
  checked_ = true;
}

batch::DateData BackendSteering::Find(const batch::DateKey& key, bool& changed) {
  changed = false;
  const std::size_t loads = dates_->cache.loads();
  const batch::DateData data = dates_->lookup.Find(key);
  if (dates_->cache.loads() != loads && IdentityOf(path_.c_str()) != identity_) {
    changed = true;
    Reset();
    checked_ = false;
    return batch::DateData{};
  }
  return data;
}

}  // namespace selvaran_pg
