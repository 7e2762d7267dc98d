/*
 * Runs the tool under test as a child process with chosen faults in its standard streams, signals,
 * file size limit and user, and collects its output and how it ended. StartTool prepares the
 * arguments and descriptors, forks, and leaves the parent holding its pipe ends in a StartedTool.
 * FinishTool closes the input, drains both output streams until they end or a deadline kills the
 * tool, then reaps it. RunTool does both steps in one call.
 */
#include "tests/faults/tool_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace faulttest {
namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// In the child, before exec: only async-signal-safe calls, and _exit on
// any failure, so that the test sees it as an exit status of 127.
[[noreturn]] void StartChild(const ToolRun& run, const std::vector<char*>& argv, int in_fd,
                             int out_fd, int err_fd) {
  if (run.in == Stdin::kClosed) {
    close(STDIN_FILENO);
  } else {
    const int in = run.in == Stdin::kPipe        ? in_fd
                   : run.in == Stdin::kFile      ? open(run.stdin_path.c_str(), O_RDONLY)
                   : run.in == Stdin::kWriteOnly ? open("/dev/null", O_WRONLY)
                                                 : open("/dev/null", O_RDONLY);
    // dup2 clears close-on-exec on the copy, so the tool keeps its standard streams while the
    // original pipe ends vanish at execv.
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) _exit(127);
  }
  if (dup2(out_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0) _exit(127);
  std::signal(SIGPIPE, run.ignore_sigpipe ? SIG_IGN : SIG_DFL);
  // Whatever the test runner ignores or holds (nohup), the tool gets the
  // stopping signals as a shell would hand them.
  for (const int stop : {SIGINT, SIGTERM, SIGHUP}) std::signal(stop, SIG_DFL);
  // A blocked-signal mask survives execv, so it is emptied here.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (run.file_size_limit > 0) {
    // Past the limit a write fails with EFBIG instead of the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(run.file_size_limit),
                       static_cast<rlim_t>(run.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  // Groups go first and the user last: after setuid the process may no longer change its groups.
  if (run.unprivileged && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0) _exit(127);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

}  // namespace

uid_t UnprivilegedUser() { return geteuid() == 0 ? kNobody : geteuid(); }
gid_t UnprivilegedGroup() { return geteuid() == 0 ? kNoGroup : getegid(); }

StartedTool StartTool(const ToolRun& run) {
  std::vector<std::string> words = {SELVARAN_TOOL_PATH};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  // argv points into words, so words must not change from here until the fork. Building it now
  // also keeps allocation out of the child.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (run.in == Stdin::kPipe && pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int out_fd = -1;
  if (run.out == Stdout::kDevFull) {
    out_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  } else if (run.out == Stdout::kFile) {
    out_fd = open(run.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
  } else {
    if (pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    out_fd = out_pipe[1];
    // Closed before the tool writes anything: its first write fails.
    if (run.out == Stdout::kClosedPipe) close(out_pipe[0]);
  }
  if (out_fd < 0) throw std::runtime_error("no standard output for the tool");

  StartedTool tool;
  tool.pid = fork();
  if (tool.pid < 0) throw std::runtime_error("fork");
  if (tool.pid == 0) StartChild(run, argv, in_pipe[0], out_fd, err_pipe[1]);

  // The parent drops its copies of the write ends; while one stayed open, FinishTool would never
  // read end of file.
  close(out_fd);
  close(err_pipe[1]);
  if (run.in == Stdin::kPipe) close(in_pipe[0]);
  tool.in = in_pipe[1];
  tool.out = run.out == Stdout::kCaptured ? out_pipe[0] : -1;
  tool.err = err_pipe[0];
  return tool;
}

ToolResult FinishTool(StartedTool& tool, int seconds) {
  // Closing the pipe gives a tool still waiting for rows its end of input.
  if (tool.in >= 0) close(tool.in);
  tool.in = -1;
  ToolResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool killed = false;
  // Both streams at once, so that a full pipe never holds the tool.
  while (tool.out >= 0 || tool.err >= 0) {
    pollfd fds[2] = {{tool.out, POLLIN, 0}, {tool.err, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 && !killed) {
      kill(tool.pid, SIGKILL);
      killed = true;
    }
    // After the kill the time left is negative, which poll would take as no timeout at all, hence
    // the fixed 1000 ms. A descriptor of -1 is skipped by poll.
    poll(fds, 2, killed ? 1000 : static_cast<int>(left.count()));
    for (int i = 0; i < 2; ++i) {
      int& fd = i == 0 ? tool.out : tool.err;
      // A hang-up without data also sets revents; the read then returns 0 and the stream is
      // closed.
      if (fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(fd);
        fd = -1;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  int status = 0;
  if (waitpid(tool.pid, &status, 0) != tool.pid) throw std::runtime_error("waitpid");
  result.exited = WIFEXITED(status);
  // The status is an exit code or a signal number: a tool killed by SIGKILL gives exited false and
  // status 9.
  result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  if (killed) result.err += "\n(killed: still running after " + std::to_string(seconds) + " s)";
  return result;
}

ToolResult RunTool(const ToolRun& run) {
  StartedTool tool = StartTool(run);
  return FinishTool(tool);
}

}  // namespace faulttest
