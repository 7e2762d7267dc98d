// What a steering-data file is at one moment: the identity its status
// gives (device, inode, size and times to the nanosecond). Two equal
// identities mean the same bytes, on a local file system, unless the
// file was rewritten within one tick of the file system's clock.
#pragma once

#include <cstdint>
#include <string>

namespace handle {

struct FileIdentity {
  bool exists = false;  // false: the path could not be stat'ed
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const FileIdentity&) const = default;
};

// One stat of path.
FileIdentity IdentityOf(const std::string& path);

// Nanoseconds of the real-time clock, the clock of the file times.
std::int64_t RealTimeNs();

// A file's identity can be trusted to change with its bytes only once its
// times are this much older than the moment it was read.
inline constexpr std::int64_t kTrustMarginNs = 2'000'000'000;

// The file was last written or changed early enough before read_start_ns
// for its identity to stand for its bytes.
bool TrustedSince(const FileIdentity& identity, std::int64_t read_start_ns);

}  // namespace handle
