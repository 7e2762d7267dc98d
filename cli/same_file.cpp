/*
 * Takes the device and inode of each file once and then compares the files in pairs, so a link or
 * another spelling of a path does not hide that two names lead to one file.
 */
#include "cli/same_file.h"

#include <sys/stat.h>

#include <optional>

namespace cli {
namespace {

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> RegularFileOf(const RunFile& file) {
  if (file.name.empty()) return std::nullopt;
  struct stat status;
  // A "-" with a standard stream is looked up by descriptor, so input redirected from a file is
  // matched against that file's own name.
  const bool found = file.name == "-" && file.standard_stream >= 0
                         ? fstat(file.standard_stream, &status) == 0
                         : stat(file.name.c_str(), &status) == 0;
  if (!found || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

std::string Described(const RunFile& file) {
  if (file.name == "-")
    return file.role + " (standard " + (file.standard_stream == 0 ? "input" : "output") + ")";
  return file.role + " " + file.name;
}

}  // namespace

std::string SameFileConflict(const std::vector<RunFile>& files) {
  std::vector<std::optional<FileId>> ids;
  for (const RunFile& file : files) ids.push_back(RegularFileOf(file));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      // Two empty optionals compare equal, so without the first test two files not given would
      // count as one.
      if (ids[i] && ids[i] == ids[j]) {
        return Described(files[i]) + " and " + Described(files[j]) +
               " are the same file; nothing was written";
      }
    }
  }
  return {};
}

}  // namespace cli
