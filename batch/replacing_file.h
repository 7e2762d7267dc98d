// An output file that appears whole or not at all: the bytes go to a
// temporary file beside it, which takes the file's name only when the
// writer commits, and is removed otherwise. A run that stops halfway leaves
// the old file, or none, as it was.
#pragma once

#include <cstdio>
#include <string>

namespace batch {

class ReplacingFile {
 public:
  explicit ReplacingFile(std::string path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Null when the temporary file could not be created (error() says why).
  std::FILE* file() const { return file_; }

  // Flushes and closes the file and gives it its name. False on an error,
  // after which nothing is left behind.
  bool Commit();

  const std::string& error() const { return error_; }

 private:
  void Discard();

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace batch
