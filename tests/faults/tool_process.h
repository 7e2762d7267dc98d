// Runs the selvaran tool as a child process with the faults a host can
// hand it: a closed or full standard output, an unreadable standard input,
// a limit on the size of the files it writes, SIGPIPE ignored.
#pragma once

#include <string>
#include <vector>

namespace faulttest {

enum class Stdout {
  kCaptured,    // a pipe the test reads to the end
  kClosedPipe,  // a pipe whose reading end is closed before the tool starts
  kDevFull,     // /dev/full: every write fails with ENOSPC
};

enum class Stdin {
  kEmpty,      // /dev/null
  kClosed,     // no descriptor 0 at all
  kWriteOnly,  // a descriptor 0 that cannot be read
  kFile,       // the file at ToolRun::stdin_path
};

struct ToolRun {
  std::vector<std::string> args;  // behind the program name
  Stdout out = Stdout::kCaptured;
  Stdin in = Stdin::kEmpty;
  std::string stdin_path;  // for Stdin::kFile
  bool ignore_sigpipe = false;
  // Largest file the tool may write, in bytes (RLIMIT_FSIZE); 0: no limit.
  long file_size_limit = 0;
};

struct ToolResult {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // the exit status, or the signal
  std::string out;      // what it wrote to a captured standard output
  std::string err;
};

// Runs the tool at SELVARAN_TOOL_PATH and waits for it.
ToolResult RunTool(const ToolRun& run);

}  // namespace faulttest
