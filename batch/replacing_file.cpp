/*
 * Output is written to a temporary file, synced to disk, then renamed over the target path. The
 * constructor opens the stream, Commit closes and renames it, and Discard, also run by the
 * destructor, removes whatever temporary_ still names.
 */
#include "batch/replacing_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace batch {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file

// The mask can only be read by setting it, so it is put back at once; 022 gives new files 0644.
mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
  std::string pattern = path_ + ".partial-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error_ = "cannot create a file beside " + path_ + ": " + std::strerror(errno);
    return;
  }
  temporary_ = pattern;
  // mkstemp creates the file for its owner only.
  if (fchmod(fd, kNewFileMode & ~CurrentUmask()) != 0 || (file_ = fdopen(fd, "wb")) == nullptr) {
    error_ = "cannot prepare " + temporary_ + ": " + std::strerror(errno);
    // file_ is still null here, so Discard would leave the descriptor open.
    close(fd);
    Discard();
  }
}

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

bool ReplacingFile::Commit() {
  if (file_ == nullptr) return false;
  const bool flushed = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  // Saved because fclose, which runs even after a failed flush, may overwrite errno.
  const int flush_errno = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) {
    error_ = "cannot write " + path_ + ": " + std::strerror(flushed ? errno : flush_errno);
    Discard();
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error_ = "cannot create " + path_ + ": " + std::strerror(errno);
    Discard();
    return false;
  }
  // Once the name is cleared, a later Discard removes nothing.
  temporary_.clear();
  return true;
}

}  // namespace batch
