// The exit statuses of the selvaran tool, and the way a subcommand ends
// with one of them.
#pragma once

#include <string>

namespace cli {

// One rule for every subcommand.
enum ExitStatus : int {
  kExitSuccess = 0,
  // The work ran and some of it failed: rows, check findings, a result
  // code of a conversion or load other than 0.
  kExitFailure = 1,
  // The work could not be done or its result could not be delivered:
  // usage, an unreadable input, no steering data, an output that cannot
  // be written.
  kExitUsage = 2,
};

// The rule as the help states it, with what 1 and 2 mean for one
// subcommand (`failed` null where it never gives 1).
inline std::string ExitStatusHelp(const char* failed, const char* not_done) {
  return std::string("Exit status: 0 success; 1 the work ran and some of it failed (") +
         (failed != nullptr ? failed : "never here") +
         "); 2 the work could not be done or its result could not be delivered (" + not_done +
         "); 128 plus its number when a signal stopped it.";
}

// The rule for the tool as a whole.
inline std::string ExitStatusHelp() {
  return ExitStatusHelp("rows, check findings, a conversion's or load's code",
                        "usage, an unreadable input, no steering data, an output that cannot be "
                        "written");
}

// Ends the running subcommand with `status`; main returns it. Whatever the
// subcommand has to say it has written already. Defined out of line, so
// that the files that end a command need not compile the parser's header.
[[noreturn]] void ExitWith(ExitStatus status);

}  // namespace cli
