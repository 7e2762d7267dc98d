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

}  // namespace tarvinel
