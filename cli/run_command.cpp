#include "cli/run_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "cli/exit_status.h"

namespace cli {

int RunCommand(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& end) {
    return end.get_exit_code();
  } catch (const CLI::ParseError& error) {
    // Help and version end with 0; every parse error is a usage error.
    return app.exit(error) == 0 ? kExitSuccess : kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "error: " << error.what() << '\n';
    return kExitUsage;
  }
  return kExitSuccess;
}

// Output that never reached its reader is a result not delivered: a full
// disk, or a pipe whose reader has gone (with SIGPIPE ignored; otherwise
// the signal ends the tool at the write, as any filter). A command that
// could not do its work has said why already.
int FinishOutput(int status) {
  errno = 0;
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (written || status == kExitUsage) return status;
  const int error = errno;
  std::cerr << "error: cannot write the standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return kExitUsage;
}

}  // namespace cli
