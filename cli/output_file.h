// Files the tool writes, which appear whole or not at all. The bytes go to
// a temporary file beside the target (unnamed where the file system allows
// it), which is synced and only then takes the target's name. After a
// fault, or when a signal stops the run, no temporary file stays and the
// target is as it was. What the target was is kept: its permission bits,
// its owner where the user may keep it, and the links that name it.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// What becomes of a target that exists and is not a regular file.
enum class SpecialTarget {
  kRefuse,         // a rename would put a regular file in its place
  kWriteDirectly,  // a terminal, pipe or device takes the bytes as they come
};

// How the temporary file is made. Unnamed files cannot outlive the process;
// named ones are the way on file systems without them.
enum class TemporaryKind { kUnnamedWhereSupported, kNamed };

class OutputFile {
 public:
  // Checks the target and prepares the temporary file; from then on a
  // stopping signal ends the process with 128 plus its number and removes
  // what it left. After a failure stream() is null and error() says why.
  OutputFile(std::string path, SpecialTarget special,
             TemporaryKind kind = TemporaryKind::kUnnamedWhereSupported);
  // The process's standard output, written as it comes and never closed.
  OutputFile();
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() const { return stream_; }
  const std::string& error() const { return error_; }
  // The name as given, for messages.
  const std::string& name() const { return name_; }

  // Writes to stream(); the first failure is what Complete reports.
  bool Write(std::string_view bytes);
  // Flushes and syncs the bytes: they are then complete, not yet in place.
  bool Complete();
  // Gives the completed file the target's name.
  bool Install();

 private:
  bool Fail(const std::string& what);
  bool OpenDirectly();
  bool CreateTemporary(TemporaryKind kind, const struct stat* existing);
  bool LinkUnnamed(std::string& linked);
  std::string CannotCreate(bool replacing) const;

  std::string name_;
  std::string target_;     // the file the name leads to, through links
  std::string directory_;  // where the temporary file is made
  std::FILE* stream_ = nullptr;
  bool owned_ = false;      // the stream is this object's to close
  bool temporary_ = false;  // the bytes go to a temporary file
  bool unnamed_ = false;
  std::string temporary_name_;  // of a named temporary file, until installed
  int cleanup_slot_ = -1;
  std::string write_error_;
  std::string error_;
};

// Completes every output, and only when all are complete installs them,
// so that a fault in any one leaves every target as it was. Stopping
// signals wait while the files take their names. Returns "" or what went
// wrong.
std::string InstallAll(const std::vector<OutputFile*>& outputs);

}  // namespace cli
