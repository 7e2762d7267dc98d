/*
 * Runs a program in a forked child and returns its output and exit status. Arguments and capture
 * paths are prepared before the fork; environment, directory, size limit and redirection are
 * changed in the child alone, so the test process keeps its own. Output goes to files, not pipes,
 * so a child that writes a lot cannot block while the parent waits for it to end.
 */
#include "tests/cli/run_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/environment.h"

namespace clitest {
namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The message reaches the captured stderr only once the redirection is done; before that it goes
// to the stderr of the test.
[[noreturn]] void ChildFails(const char* what) {
  perror(what);
  _exit(127);
}

}  // namespace

std::filesystem::path ToolPath() { return SELVARAN_TOOL; }
std::filesystem::path BuildDir() { return SELVARAN_BUILD_DIR; }
std::filesystem::path SourceDir() { return SELVARAN_SOURCE_DIR; }
std::filesystem::path BundledData() { return BuildDir() / "MIRVA.DAT"; }

RunResult RunTool(const std::vector<std::string>& args, const RunOptions& options) {
  testsupport::TempDir capture;
  const std::string out_path = (capture.path() / "out").string();
  const std::string err_path = (capture.path() / "err").string();

  std::vector<std::string> argv_text = {options.program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into argv_text, which must not grow or change from here until execv.
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Removed before options.env is applied, so that a value given there still takes effect.
    unsetenv("MIRVA_STEUDAT");
    for (const auto& [name, value] : options.env) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) ChildFails("chdir");
    // The limit survives execv and also covers the two capture files, so it bounds stdout and
    // stderr too.
    if (options.file_size_limit) {
      const rlim_t limit = static_cast<rlim_t>(*options.file_size_limit);
      const struct rlimit size = {limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) ChildFails("setrlimit");
    }
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
      ChildFails("redirect");
    }
    execv(argv[0], argv.data());
    ChildFails("execv");
  }
  int wait_status = 0;
  if (waitpid(pid, &wait_status, 0) != pid) throw std::runtime_error("waitpid failed");
  RunResult result;
  result.out = ReadAll(out_path);
  result.err = ReadAll(err_path);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return result;
}

}  // namespace clitest
