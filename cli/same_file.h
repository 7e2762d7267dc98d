// Refusing a run whose files are one file under two names: an output
// written over an input, or two outputs into one file, destroys data that
// the run was given.
#pragma once

#include <string>
#include <vector>

namespace cli {

struct RunFile {
  std::string role;  // "the input", "--summary"
  std::string name;  // as given; "" for one not given
  // For the name "-": the standard stream it means (0 or 1); else -1.
  int standard_stream = -1;
};

// The message naming the first two files that are the same regular file
// (same device and inode, whatever links lead there), or "". Terminals,
// pipes, devices and files that do not exist yet are never the same.
std::string SameFileConflict(const std::vector<RunFile>& files);

}  // namespace cli
