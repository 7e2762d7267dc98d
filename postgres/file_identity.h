// What tells one steering-data file from another on a local file system:
// the device and inode, the size, and the modification and change times in
// nanoseconds. A file replaced (renamed over, rewritten, touched) gets a
// new identity; one rewritten in place with the same size within one tick
// of the file system's clock may not, which StableFor guards against.
#pragma once

#include <cstdint>
#include <ctime>

namespace selvaran_pg {

struct FileIdentity {
  bool present = false;  // stat succeeded
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path, or one that is not present.
FileIdentity IdentityOf(const char* path);

// The file has not been written for margin_ns before now_ns, so that a
// change within the clock's tick after a read would show in its times.
bool StableFor(const FileIdentity& identity, std::int64_t now_ns, std::int64_t margin_ns);

// The real-time clock in nanoseconds.
std::int64_t NowNs();

}  // namespace selvaran_pg
