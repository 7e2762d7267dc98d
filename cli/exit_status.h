// The exit statuses of the selvaran tool, and the way a subcommand ends
// with one of them.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

enum ExitStatus : int {
  kExitSuccess = 0,
  // The work ran and failed: a conversion or a load gave a result code
  // other than 0, a check found errors, an output could not be written.
  kExitFailure = 1,
  // The command line or an input is unusable: unknown options, an amount
  // that is not a number, a source that does not parse, a file that
  // cannot be read.
  kExitUsage = 2,
};

inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 success; 1 the conversion, load, check or write failed; "
    "2 usage error or unusable input.";

// Ends the running subcommand with `status`; main returns it. Whatever the
// subcommand has to say it has written already.
[[noreturn]] inline void ExitWith(ExitStatus status) { throw CLI::RuntimeError(status); }

}  // namespace cli
