/*
 * Reads a whole file into memory in 64 KiB chunks, up to a size limit, with failures returned as
 * text.
 */
#include "cli/file_bytes.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace cli {

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, std::string& error) {
  std::error_code status_error;
  // On Linux a directory can open as a stream and fail only when read, so it is caught first.
  if (std::filesystem::is_directory(path, status_error)) {
    error = "cannot read " + path.string() + ": it is a directory";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  constexpr std::size_t kChunk = 64 * 1024;
  std::string bytes;
  char chunk[kChunk];
  // The last, short chunk sets the fail state, so gcount() decides whether it still carries bytes.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > kMaxInputBytes) {
      error = "cannot read " + path.string() + ": larger than " + std::to_string(kMaxInputBytes) +
              " bytes";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return bytes;
}

}  // namespace cli
