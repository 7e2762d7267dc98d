/*
 * Turns stat results into comparable identities and tells whether a file's times are old enough to
 * rely on them.
 */
#include "tarvinel/file_identity.h"

#include <ctime>

namespace tarvinel {
namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

std::int64_t Ns(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& status) {
  return FileIdentity{
      static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
      static_cast<std::int64_t>(status.st_size), Ns(status.st_mtim), Ns(status.st_ctim)};
}

bool TrustedSince(const FileIdentity& identity, std::int64_t read_start_ns) {
  // Both times must be old enough: a program can set the modification time back, but doing so
  // moves the change time. For a read started at 10 s, times up to 8 s pass.
  return identity.modified_ns <= read_start_ns - kTrustMarginNs &&
         identity.changed_ns <= read_start_ns - kTrustMarginNs;
}

std::int64_t RealTimeNs() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Ns(now);
}

bool StatIdentity(const char* path, FileIdentity& identity) {
  struct stat status;
  // On failure identity is left untouched.
  if (path == nullptr || stat(path, &status) != 0) return false;
  identity = IdentityOf(status);
  return true;
}

}  // namespace tarvinel
