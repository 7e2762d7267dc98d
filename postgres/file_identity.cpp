/*
 * Condenses one stat call into a comparable identity and judges by its times whether the file has
 * rested long enough.
 */
#include "postgres/file_identity.h"

#include <sys/stat.h>

#include <algorithm>

namespace selvaran_pg {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t Ns(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

}  // namespace

FileIdentity IdentityOf(const char* path) {
  struct stat st {};
  FileIdentity identity;
  // Every failed stat yields the same default identity, so two absent files compare equal.
  if (::stat(path, &st) != 0) return identity;
  identity.present = true;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified_ns = Ns(st.st_mtim);
  identity.changed_ns = Ns(st.st_ctim);
  return identity;
}

bool StableFor(const FileIdentity& identity, std::int64_t now_ns, std::int64_t margin_ns) {
  // The later time counts, as setting the modification time back still advances the change time;
  // at margin 100, age 100 fails and 101 passes.
  return identity.present &&
         now_ns - std::max(identity.modified_ns, identity.changed_ns) > margin_ns;
}

std::int64_t NowNs() {
  timespec now{};
  // File times count from the same epoch; a monotonic clock could not be compared with them.
  clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now);
}

}  // namespace selvaran_pg
