/*
 * Turns one stat of a path into a comparable identity, with both times folded into nanosecond
 * counts. A path that cannot be stat'ed keeps the default identity.
 */
#include "handle/file_identity.h"

#include <sys/stat.h>

#include <ctime>

namespace handle {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t Ns(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
  struct stat status;
  FileIdentity identity;
  if (stat(path.c_str(), &status) != 0) return identity;
  identity.exists = true;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  identity.size = status.st_size;
  identity.modified_ns = Ns(status.st_mtim);
  identity.changed_ns = Ns(status.st_ctim);
  return identity;
}

std::int64_t RealTimeNs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now);
}

bool TrustedSince(const FileIdentity& identity, std::int64_t read_start_ns) {
  // Both bounds are strict: a file modified at 10 s and read from 12 s on is still too fresh.
  return identity.exists && identity.modified_ns < read_start_ns - kTrustMarginNs &&
         identity.changed_ns < read_start_ns - kTrustMarginNs;
}

}  // namespace handle
