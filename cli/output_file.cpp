#include "cli/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "cli/stop_signals.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file
constexpr mode_t kPermissionBits = 07777;
constexpr int kMaxLinks = 40;  // as the kernel follows them
constexpr int kNameTries = 100;

std::string Reason() { return std::strerror(errno); }

// The file a name leads to: links are followed to the file they name, a
// dangling one to the file it would name, as a redirect does.
std::string FollowLinks(const std::string& name, std::string& error) {
  fs::path path = name;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path.string();
    char text[PATH_MAX];
    const ssize_t size = readlink(path.c_str(), text, sizeof text - 1);
    if (size < 0) {
      error = "cannot read the link " + path.string() + ": " + Reason();
      return {};
    }
    const fs::path to(std::string(text, static_cast<std::size_t>(size)));
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  error = "cannot follow " + name + ": too many levels of symbolic links";
  return {};
}

std::string DirectoryOf(const std::string& target) {
  const fs::path dir = fs::path(target).parent_path();
  return dir.empty() ? "." : dir.string();
}

// A fresh name beside the target, hidden as a dot file.
std::string TemporaryName(const std::string& directory, const std::string& target) {
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(getpid()));
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name(1, '.');
  name += fs::path(target).filename().string();
  name += '.';
  for (int i = 0; i < 6; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  return (fs::path(directory) / name).string();
}

// A file linked in from its descriptor needs /proc, or a privilege.
bool CanLinkUnnamed() { return access("/proc/self/fd", X_OK) == 0; }

// A new file of the target's permission bits, and its owner and group
// where this user may give them.
void KeepWhatTheTargetWas(int fd, const struct stat& existing) {
  if (fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    [[maybe_unused]] const int ignored = fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
  // After the owner, since a change of owner clears the set-id bits.
  fchmod(fd, existing.st_mode & kPermissionBits);
}

void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

OutputFile::OutputFile(std::string path, SpecialTarget special, TemporaryKind kind)
    : name_(std::move(path)) {
  HandleStopSignals();
  // A file beyond the size limit is a write error here, not the end of
  // the process, so that the temporary file is removed.
  signal(SIGXFSZ, SIG_IGN);
  struct stat existing;
  if (stat(name_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    if (special == SpecialTarget::kRefuse) {
      Fail("refusing to replace " + name_ + ": it is not a regular file");
      return;
    }
    // By its own name: /dev/stderr and its kind lead where no path does.
    target_ = name_;
    OpenDirectly();
    return;
  }
  target_ = FollowLinks(name_, error_);
  if (target_.empty()) return;
  directory_ = DirectoryOf(target_);
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (exists && existing.st_nlink > 1) {
    Fail("refusing to replace " + name_ + ": it has " + std::to_string(existing.st_nlink) +
         " hard links, which the new file taking its name would break (the other names would "
         "keep the old bytes)");
    return;
  }
  // As a redirect would not write it either.
  if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
    Fail("refusing to replace " + name_ + ": " + Reason());
    return;
  }
  CreateTemporary(kind, exists ? &existing : nullptr);
}

OutputFile::OutputFile() : name_("the output"), stream_(stdout) {}

OutputFile::~OutputFile() {
  if (owned_ && stream_ != nullptr) std::fclose(stream_);
  if (!temporary_name_.empty()) unlink(temporary_name_.c_str());
  ForgetTemporary(cleanup_slot_);
}

bool OutputFile::Fail(const std::string& what) {
  error_ = what;
  if (owned_ && stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  owned_ = false;
  if (!temporary_name_.empty()) unlink(temporary_name_.c_str());
  temporary_name_.clear();
  ForgetTemporary(cleanup_slot_);
  cleanup_slot_ = -1;
  return false;
}

bool OutputFile::OpenDirectly() {
  stream_ = std::fopen(target_.c_str(), "wb");
  if (stream_ == nullptr) return Fail("cannot open " + name_ + ": " + Reason());
  owned_ = true;
  return true;
}

std::string OutputFile::CannotCreate(bool replacing) const {
  const std::string reason = Reason();
  std::string message = "cannot create a temporary file in " + directory_ + ": " + reason;
  if (replacing) {
    message += " (" + name_ +
               " is replaced by a new file written beside it, so its folder must take new files)";
  }
  return message;
}

bool OutputFile::CreateTemporary(TemporaryKind kind, const struct stat* existing) {
  const mode_t mode = existing != nullptr ? existing->st_mode & kPermissionBits : kNewFileMode;
  int fd = -1;
  if (kind == TemporaryKind::kUnnamedWhereSupported && CanLinkUnnamed()) {
    fd = open(directory_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // Not every file system makes unnamed files; those get a named one.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      return Fail(CannotCreate(existing != nullptr));
    }
    unnamed_ = fd >= 0;
  }
  for (int tries = 0; fd < 0 && tries < kNameTries; ++tries) {
    const std::string name = TemporaryName(directory_, target_);
    // Remembered before it exists, so that a signal never misses it.
    cleanup_slot_ = RememberTemporary(name.c_str());
    if (cleanup_slot_ < 0) return Fail("too many temporary files beside " + name_);
    fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
      temporary_name_ = name;
      break;
    }
    const int error = errno;
    ForgetTemporary(cleanup_slot_);
    cleanup_slot_ = -1;
    errno = error;
    if (errno != EEXIST) break;
  }
  if (fd < 0) return Fail(CannotCreate(existing != nullptr));
  temporary_ = true;
  if (existing != nullptr) KeepWhatTheTargetWas(fd, *existing);
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    const std::string reason = Reason();
    close(fd);
    return Fail("cannot prepare a temporary file in " + directory_ + ": " + reason);
  }
  owned_ = true;
  return true;
}

bool OutputFile::Write(std::string_view bytes) {
  if (stream_ == nullptr) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size()) return true;
  if (write_error_.empty()) write_error_ = "cannot write " + name_ + ": " + Reason();
  return false;
}

bool OutputFile::Complete() {
  if (stream_ == nullptr) return false;
  if (!write_error_.empty()) return Fail(write_error_);
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    return Fail("cannot write " + name_ + ": " + Reason());
  }
  if (temporary_ && fsync(fileno(stream_)) != 0)
    return Fail("cannot sync " + name_ + ": " + Reason());
  return true;
}

bool OutputFile::LinkUnnamed(std::string& linked) {
  const std::string descriptor = "/proc/self/fd/" + std::to_string(fileno(stream_));
  for (int tries = 0; tries < kNameTries; ++tries) {
    linked = TemporaryName(directory_, target_);
    cleanup_slot_ = RememberTemporary(linked.c_str());
    if (cleanup_slot_ < 0) return Fail("too many temporary files beside " + name_);
    if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, linked.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return true;
    }
    const int error = errno;
    ForgetTemporary(cleanup_slot_);
    cleanup_slot_ = -1;
    errno = error;
    if (errno != EEXIST) break;
  }
  return Fail("cannot give the new file the name " + name_ + ": " + Reason());
}

bool OutputFile::Install() {
  if (stream_ == nullptr) return false;
  if (!temporary_) return true;
  if (unnamed_) {
    // An unnamed file cannot take the place of another: it gets a name
    // beside it first, for the instant before the rename.
    std::string linked;
    if (!LinkUnnamed(linked)) return false;
    temporary_name_ = linked;
  }
  if (std::rename(temporary_name_.c_str(), target_.c_str()) != 0) {
    return Fail("cannot give the new file the name " + name_ + ": " + Reason());
  }
  temporary_name_.clear();
  ForgetTemporary(cleanup_slot_);
  cleanup_slot_ = -1;
  const bool closed = std::fclose(stream_) == 0;
  stream_ = nullptr;
  owned_ = false;
  temporary_ = false;
  SyncDirectory(directory_);
  if (!closed) return Fail("cannot close " + name_ + ": " + Reason());
  return true;
}

std::string InstallAll(const std::vector<OutputFile*>& outputs) {
  for (OutputFile* output : outputs) {
    if (!output->Complete()) return output->error();
  }
  const StopSignalsHeld held;
  for (OutputFile* output : outputs) {
    if (!output->Install()) return output->error();
  }
  RestoreStopSignals();
  return {};
}

}  // namespace cli
