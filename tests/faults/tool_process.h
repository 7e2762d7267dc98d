// Runs the selvaran tool as a child process with the faults a host can
// hand it: a closed or full standard output, an unreadable standard input,
// a limit on the size of the files it writes, SIGPIPE ignored; as an
// unprivileged user; or started and then stopped by a signal.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace faulttest {

enum class Stdout {
  kCaptured,    // a pipe the test reads to the end
  kClosedPipe,  // a pipe whose reading end is closed before the tool starts
  kDevFull,     // /dev/full: every write fails with ENOSPC
  kFile,        // the file at ToolRun::stdout_path, opened without truncating it
};

enum class Stdin {
  kEmpty,      // /dev/null
  kClosed,     // no descriptor 0 at all
  kWriteOnly,  // a descriptor 0 that cannot be read
  kFile,       // the file at ToolRun::stdin_path
  kPipe,       // a pipe the test writes through StartedTool::in
};

struct ToolRun {
  std::vector<std::string> args;  // behind the program name
  Stdout out = Stdout::kCaptured;
  Stdin in = Stdin::kEmpty;
  std::string stdin_path;   // for Stdin::kFile
  std::string stdout_path;  // for Stdout::kFile
  bool ignore_sigpipe = false;
  // Largest file the tool may write, in bytes (RLIMIT_FSIZE); 0: no limit.
  long file_size_limit = 0;
  // Run as the user nobody when the test runs as root, so that file modes
  // hold for the tool as they do for an ordinary user.
  bool unprivileged = false;
};

// The user the tool runs as when `unprivileged` is set; a folder it writes
// in must be given to this user.
uid_t UnprivilegedUser();
gid_t UnprivilegedGroup();

struct ToolResult {
  bool exited = false;  // false: ended by a signal
  int status = -1;      // the exit status, or the signal
  std::string out;      // what it wrote to a captured standard output
  std::string err;
};

// Runs the tool at SELVARAN_TOOL_PATH and waits for it.
ToolResult RunTool(const ToolRun& run);

// A tool that runs while the test acts on it.
struct StartedTool {
  pid_t pid = -1;
  int in = -1;  // the writing end of its standard input, for Stdin::kPipe
  int out = -1, err = -1;
};

StartedTool StartTool(const ToolRun& run);
// Closes its standard input, reads what it wrote and waits for its end,
// at most `seconds`; then it is killed and the result says so.
ToolResult FinishTool(StartedTool& tool, int seconds = 60);

}  // namespace faulttest
