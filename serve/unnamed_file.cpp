/*
 * Opens a read-write temporary file that has no name in its folder and closes it with the object.
 * A failure in the constructor leaves the stream null and the reason in error_.
 */
#include "serve/unnamed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace serve {
namespace {

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

UnnamedFile::UnnamedFile() {
  const std::string folder = TemporaryFolder();
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a named one, unlinked at once.
    std::string pattern = folder + "/selvaran-serve-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) unlink(pattern.c_str());
  }
  // Reached with errno from mkostemp, as a failed O_TMPFILE attempt alone is no error.
  if (fd < 0) {
    error_ = "cannot create a temporary file in " + folder + ": " + std::strerror(errno);
    return;
  }
  file_ = fdopen(fd, "w+b");
  if (file_ == nullptr) {
    error_ = std::string("cannot open a temporary file: ") + std::strerror(errno);
    // No stream took over fd, so it is closed here, after the message has read errno.
    close(fd);
  }
}

UnnamedFile::~UnnamedFile() {
  if (file_ != nullptr) std::fclose(file_);
}

int UnnamedFile::descriptor() const { return file_ != nullptr ? fileno(file_) : -1; }

}  // namespace serve
