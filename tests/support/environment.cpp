/*
 * Changes process-wide state for a test and puts it back when the guard object is destroyed:
 * environment variables, the time zone and the working directory. Guards on the same state must
 * end in reverse order, because each restores what it found. Temporary directories are removed
 * with their contents.
 */
#include "tests/support/environment.h"

#include <stdlib.h>

#include <ctime>
#include <fstream>
#include <stdexcept>

namespace testsupport {

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // The value is copied because a later setenv may invalidate getenv's pointer. An unset variable
  // leaves saved_ empty, which differs from a variable set to "".
  if (const char* old = std::getenv(name_.c_str())) saved_ = old;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (saved_) {
    setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedTimeZone::ScopedTimeZone(const std::string& tz) {
  env_.emplace("TZ", tz);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  // TZ must be restored before tzset reads it again.
  env_.reset();
  tzset();
}

ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : saved_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() { std::filesystem::current_path(saved_); }

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "selvaran-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testsupport
