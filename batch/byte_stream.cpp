#include "batch/byte_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace batch {

std::ptrdiff_t FileSource::Read(char* data, std::size_t size) {
  const std::size_t got = std::fread(data, 1, size, file_);
  if (got == 0 && std::ferror(file_)) {
    error_ = std::strerror(errno);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

std::optional<std::uint64_t> FileSource::size() const {
  struct stat info;
  if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

bool FileSink::Write(std::string_view bytes) {
  if (bytes.size() < kDirectWriteBytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      error_ = std::strerror(errno);
      return false;
    }
    return true;
  }
  // Behind what the stream holds, straight to its descriptor: through the
  // stream's buffer a piece would cost a copy and a write more.
  if (std::fflush(file_) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  const int descriptor = fileno(file_);
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::ptrdiff_t StringSource::Read(char* data, std::size_t size) {
  const std::size_t n = std::min({size, piece_, bytes_.size() - position_});
  std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

}  // namespace batch
