// Where a run reads its input and writes its output: files and standard
// streams for the tool, strings for tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "rdmirva/types.h"

namespace batch {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to size bytes into data. Returns the count, 0 at the end of
  // the input, -1 on a read error (error() then says which).
  virtual std::ptrdiff_t Read(char* data, std::size_t size) = 0;
  virtual std::string error() const = 0;
  // The input's size when it is known beforehand (a regular file).
  virtual std::optional<std::uint64_t> size() const { return std::nullopt; }
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of bytes; false on a write error (error() then says which).
  virtual bool Write(std::string_view bytes) = 0;
  virtual std::string error() const = 0;
};

// An open stream, not owned.
class FileSource : public ByteSource {
 public:
  explicit FileSource(std::FILE* file) : file_(file) {}
  std::ptrdiff_t Read(char* data, std::size_t size) override;
  std::string error() const override { return error_; }
  std::optional<std::uint64_t> size() const override;

 private:
  std::FILE* file_;
  std::string error_;
};

// Pieces of kDirectWriteBytes and more (a chunk's rows) go to the file's
// descriptor at once, behind what the stream has buffered; the stream's
// own position is then not kept (the file's is).
//
// Ahead of such pieces a regular file (not opened to append) is given its
// disk room in steps of kRoomStepBytes: writing into room that is already
// there costs the file system much less than finding it page by page (a
// quarter of the writing time on ext4). The room left past the file's end
// is given back when the sink is destroyed, so the stream must still be
// open then; the file's size and bytes are the same as without it.
class FileSink : public ByteSink {
 public:
  static constexpr std::size_t kDirectWriteBytes = std::size_t{64} << 10;
  static constexpr std::size_t kRoomStepBytes = std::size_t{32} << 20;

  explicit FileSink(std::FILE* file) : file_(file) {}
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool Write(std::string_view bytes) override;
  std::string error() const override { return error_; }

 private:
  void Reserve(int descriptor, std::size_t bytes);

  std::FILE* file_;
  std::string error_;
  bool room_checked_ = false;   // whether the file can take room was asked
  bool room_wanted_ = false;    // it can, and no reservation has failed
  bool room_asked_ = false;     // some room may be reserved: give it back
  std::uint64_t room_end_ = 0;  // the offset up to which room is reserved
};

// Bytes in memory, handed out in pieces of at most piece bytes (to try
// every way a read can cut the text).
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, std::size_t piece = static_cast<std::size_t>(-1))
      : bytes_(std::move(bytes)), piece_(piece) {}
  std::ptrdiff_t Read(char* data, std::size_t size) override;
  std::string error() const override { return {}; }
  std::optional<std::uint64_t> size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t position_ = 0;
};

class StringSink : public ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    bytes_.append(bytes);
    return true;
  }
  std::string error() const override { return {}; }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace batch
