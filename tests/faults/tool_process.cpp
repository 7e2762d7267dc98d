#include "tests/faults/tool_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace faulttest {
namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

// In the child, before exec: only async-signal-safe calls, and _exit on
// any failure, so that the test sees it as an exit status of 127.
[[noreturn]] void StartTool(const ToolRun& run, const std::vector<char*>& argv, int out_fd,
                            int err_fd) {
  if (run.in == Stdin::kClosed) {
    close(STDIN_FILENO);
  } else {
    const int in = run.in == Stdin::kFile        ? open(run.stdin_path.c_str(), O_RDONLY)
                   : run.in == Stdin::kWriteOnly ? open("/dev/null", O_WRONLY)
                                                 : open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(127);
  }
  if (dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) _exit(127);
  std::signal(SIGPIPE, run.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  if (run.file_size_limit > 0) {
    // Past the limit a write fails with EFBIG instead of the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(run.file_size_limit),
                       static_cast<rlim_t>(run.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

ToolResult RunTool(const ToolRun& run) {
  std::vector<std::string> words = {SELVARAN_TOOL_PATH};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  if (pipe(err_pipe) != 0) throw std::runtime_error("pipe");
  int out_fd = -1;
  if (run.out == Stdout::kDevFull) {
    out_fd = open("/dev/full", O_WRONLY);
  } else {
    if (pipe(out_pipe) != 0) throw std::runtime_error("pipe");
    out_fd = out_pipe[1];
    // Closed before the tool writes anything: its first write fails.
    if (run.out == Stdout::kClosedPipe) close(out_pipe[0]);
  }
  if (out_fd < 0) throw std::runtime_error("no standard output for the tool");

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) StartTool(run, argv, out_fd, err_pipe[1]);

  close(out_fd);
  close(err_pipe[1]);
  ToolResult result;
  if (run.out == Stdout::kCaptured) result.out = ReadAll(out_pipe[0]);
  result.err = ReadAll(err_pipe[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid");
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return result;
}

}  // namespace faulttest
