#include "postgres/backend_steering.h"

#include <cstdlib>
#include <cstring>

namespace selvaran_pg {

void BackendSteering::Reset() {
  dates_.reset();
  dates_ = std::make_unique<Dates>();
}

void BackendSteering::Check(const char* path, std::int64_t statement_stamp) {
  if (checked_ && statement_stamp == stamp_ && path == path_) return;
  const FileIdentity now = IdentityOf(path);
  // A missing or young file is looked at afresh every statement.
  if (!dates_ || path != path_ || now != identity_ || !stable_ || !now.present) Reset();
  if (path != path_) {
    // The service reads the file MIRVA_STEUDAT names. A server process
    // has one thread, so setting it here races with nothing.
    const char* current = std::getenv("MIRVA_STEUDAT");
    if (current == nullptr || std::strcmp(path, current) != 0) setenv("MIRVA_STEUDAT", path, 1);
    path_ = path;
  }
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
