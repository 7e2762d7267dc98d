/*
 * Replaces the running tool with the service program. StartServiceProgram looks for the program
 * beside the tool and then in the installed folder, builds its arguments with ServeArguments and
 * calls execv, so it does not return: either the new program takes over the process or Refuse ends
 * the command with a message.
 */
#include "serve/service_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/data_location.h"
#include "cli/exit_status.h"
#include "serve/serve_command.h"

namespace serve {
namespace {

namespace fs = std::filesystem;

// Both from the build: the program's file name, and the installed
// libexec folder as seen from the installed tool's folder.
constexpr char kProgramName[] = SELVARAN_SERVICE_PROGRAM;
constexpr char kInstalledFromTool[] = SELVARAN_SERVICE_DIR_FROM_TOOL;

[[noreturn]] void Refuse(const std::string& message) {
  std::cerr << "error: " << message << '\n';
  cli::ExitWith(cli::kExitUsage);
}

// In order of preference. lexically_normal removes "." and ".." from the text alone, without
// looking at the disk.
std::vector<fs::path> ServiceProgramPaths(const fs::path& tool_dir) {
  return {tool_dir / kProgramName,
          (tool_dir / kInstalledFromTool / kProgramName).lexically_normal()};
}

}  // namespace

void StartServiceProgram(const ServiceOptions& options) {
  const fs::path tool_dir = cli::ExecutableDirectory();
  if (tool_dir.empty()) {
    Refuse(std::string("cannot start the service program ") + kProgramName +
           ": the tool's own folder is unknown (/proc/self/exe cannot be read)");
  }
  const std::vector<fs::path> paths = ServiceProgramPaths(tool_dir);
  const fs::path* program = nullptr;
  for (const fs::path& path : paths) {
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link counts as found and execv
    // then reports the reason.
    if (fs::symlink_status(path, error).type() != fs::file_type::not_found && !error) {
      program = &path;
      break;
    }
  }
  if (program == nullptr) {
    std::string tried;
    for (const fs::path& path : paths) tried += (tried.empty() ? "" : ", ") + path.string();
    Refuse(std::string("the service program ") + kProgramName + " is missing (looked for " + tried +
           ")");
  }

  std::vector<std::string> arguments = ServeArguments(options);
  arguments.insert(arguments.begin(), program->string());
  std::vector<char*> argv;
  // argv points into the strings of `arguments`, which must not change from here on; the program's
  // name was therefore inserted first.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // Nothing the tool has buffered may be lost with its image.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  execv(program->c_str(), argv.data());
  // execv returns only on failure. errno is saved before the message is built, since that may
  // change it.
  const int error = errno;
  Refuse("cannot start the service program " + program->string() + ": " + std::strerror(error));
}

}  // namespace serve
