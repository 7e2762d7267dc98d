// A temporary file without a name: nothing of it is left behind when the
// service ends, however it ends.
#pragma once

#include <cstdio>
#include <string>

namespace serve {

class UnnamedFile {
 public:
  // Opens one in $TMPDIR, else /tmp; file() is nullptr, with error() saying
  // why, when none can be made.
  UnnamedFile();
  ~UnnamedFile();
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  std::FILE* file() const { return file_; }
  int descriptor() const;
  const std::string& error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace serve
