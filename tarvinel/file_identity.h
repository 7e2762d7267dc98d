// Which file a path names and whether it changed: its device and inode,
// its size and its modification and change times in nanoseconds.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace tarvinel {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& status);

// The identity of the file path names now (one stat); false when there is
// none to be had.
bool StatIdentity(const char* path, FileIdentity& identity);

// File times are coarse (a clock tick, seconds on some file systems): a
// file rewritten in place with the same size within one tick of a read
// looks unchanged. Its identity stands for its bytes only once its times
// are this much older than the start of the read.
inline constexpr std::int64_t kTrustMarginNs = 2'000'000'000;

// Whether the file's times are kTrustMarginNs or more before read_start_ns
// (nanoseconds of the real-time clock, the clock of the file times).
bool TrustedSince(const FileIdentity& identity, std::int64_t read_start_ns);

// Nanoseconds of the real-time clock now.
std::int64_t RealTimeNs();

}  // namespace tarvinel
