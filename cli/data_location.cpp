/*
 * Picks the steering-data file by walking a fixed order of places and remembers where the choice
 * came from. FindDataFile does the search and collects the misses; UseDataFile wraps it for
 * commands and turns an empty result into a message and status 2. The file-system queries here
 * take an error_code, so a failed query yields a fallback value instead of a thrown exception.
 */
#include "cli/data_location.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "cli/exit_status.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr char kEnvironmentVariable[] = "MIRVA_STEUDAT";
constexpr char kFileName[] = "MIRVA.DAT";

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

fs::path ExecutableDirectory() {
  std::error_code error;
  // On Linux this link names the running binary, whatever name or PATH entry started it.
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : exe.parent_path();
}

std::string NonRegularKind(const fs::path& path) {
  std::error_code error;
  switch (fs::status(path, error).type()) {
    case fs::file_type::regular:
    case fs::file_type::not_found:
    case fs::file_type::none:
      return "";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::directory:
      return "a directory";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::block:
      return "a block device";
    // A failed query says nothing about the kind, so it gives the empty text as well.
    default:
      return error ? "" : "not a regular file";
  }
}

std::optional<DataLocation> FindDataFile(const std::string& option, std::vector<fs::path>& tried) {
  if (!option.empty()) return DataLocation{option, "from --data"};
  const char* variable = std::getenv(kEnvironmentVariable);
  if (variable != nullptr && *variable != '\0') {
    return DataLocation{variable, std::string("from ") + kEnvironmentVariable};
  }

  std::error_code error;
  // If this fails, cwd is empty and the candidate becomes the relative name MIRVA.DAT.
  const fs::path cwd = fs::current_path(error);
  std::vector<DataLocation> candidates = {{cwd / kFileName, "in the current directory"}};
  const fs::path exe_dir = ExecutableDirectory();
  if (!exe_dir.empty()) {
    candidates.push_back({exe_dir / kFileName, "bundled"});
    // From /opt/bin this gives /opt/share/selvaran/MIRVA.DAT; the `..` is folded as text, without
    // touching the disk.
    candidates.push_back(
        {(exe_dir / ".." / "share" / "selvaran" / kFileName).lexically_normal(), "bundled"});
  }
  for (DataLocation& candidate : candidates) {
    if (IsFile(candidate.path)) return candidate;
    tried.push_back(candidate.path);
  }
  return std::nullopt;
}

DataLocation UseDataFile(const std::string& option) {
  std::vector<fs::path> tried;
  const std::optional<DataLocation> found = FindDataFile(option, tried);
  if (!found) {
    std::cerr << "error: no steering-data file found (no --data given, " << kEnvironmentVariable
              << " not set); tried:\n";
    for (const fs::path& path : tried) std::cerr << "  " << path.string() << '\n';
    ExitWith(kExitUsage);
  }
  return *found;
}

}  // namespace cli
