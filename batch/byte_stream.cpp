#include "batch/byte_stream.h"

#include <fcntl.h>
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
  Reserve(descriptor, bytes.size());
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

FileSink::~FileSink() {
  if (!room_asked_) return;
  // Truncating to the size the file has gives back the room past its end,
  // and nothing else; bytes still in the stream's buffer extend it later.
  // The room is also punched out, for file systems that keep it through
  // such a truncation (ext4 gives it back only by the truncation).
  const int descriptor = fileno(file_);
  struct stat info;
  if (fstat(descriptor, &info) != 0) return;
  (void)ftruncate(descriptor, info.st_size);
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (room_end_ > size) {
    (void)fallocate(descriptor, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, info.st_size,
                    static_cast<off_t>(room_end_ - size));
  }
}

// The room is a hint: where the file cannot take it (a pipe, a file opened
// to append, a file system without it) or a reservation fails, writes go
// on without.
void FileSink::Reserve(int descriptor, std::size_t bytes) {
  if (!room_checked_) {
    room_checked_ = true;
    struct stat info;
    const int flags = fcntl(descriptor, F_GETFL);
    room_wanted_ = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0 &&
                   (flags & O_APPEND) == 0;
  }
  if (!room_wanted_) return;
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < 0) {
    room_wanted_ = false;
    return;
  }
  const auto start = static_cast<std::uint64_t>(position);
  if (start + bytes <= room_end_) return;
  const std::size_t step = std::max(bytes, kRoomStepBytes);
  room_asked_ = true;  // before the call: a failing one may have reserved a part
  if (fallocate(descriptor, FALLOC_FL_KEEP_SIZE, position, static_cast<off_t>(step)) != 0) {
    room_wanted_ = false;
    return;
  }
  room_end_ = start + step;
}

std::ptrdiff_t StringSource::Read(char* data, std::size_t size) {
  const std::size_t n = std::min({size, piece_, bytes_.size() - position_});
  std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  return static_cast<std::ptrdiff_t>(n);
}

}  // namespace batch
