/*
 * Replaces a file by writing a new one beside it and renaming that over the target. The order is
 * mode, bytes, sync, close, rename, and the first failure skips the steps after it except the
 * close and the removal of the temporary file. Readers of the path therefore see the old content
 * or the complete new one.
 */
#include "cli/replacing_output.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file

// The mask can only be read by setting it, so it is put back at once.
mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// Reads errno, so it must be called before anything else can change it.
std::string Failure(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of 0 bytes sets no errno; without this the message would carry a stale reason.
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string WriteReplacing(const std::filesystem::path& path, std::string_view bytes) {
  const std::string target = path.string();
  struct stat existing;
  if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    return "refusing to replace " + target + ": it is not a regular file";
  }
  // A file beyond the size limit is a write error here, not the end of
  // the process, so that the temporary file is removed.
  signal(SIGXFSZ, SIG_IGN);

  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  std::string name = ".";
  name += path.filename().string();
  name += ".XXXXXX";
  std::string temporary = (dir / name).string();
  // Fills in the X characters in place. The file starts with mode 0600, hence the fchmod: a umask
  // of 022 gives 0644.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return Failure("cannot create a temporary file in " + dir.string());

  std::string error;
  if (fchmod(fd, kNewFileMode & ~CurrentUmask()) != 0) {
    error = Failure("cannot set the mode of a new " + target);
  } else if (!WriteAll(fd, bytes)) {
    error = Failure("cannot write " + target);
  } else if (fsync(fd) != 0) {
    error = Failure("cannot sync " + target);
  }
  if (close(fd) != 0 && error.empty()) error = Failure("cannot close " + target);
  if (error.empty() && std::rename(temporary.c_str(), target.c_str()) != 0) {
    error = Failure("cannot give the new file the name " + target);
  }
  if (!error.empty()) unlink(temporary.c_str());
  return error;
}

}  // namespace cli
