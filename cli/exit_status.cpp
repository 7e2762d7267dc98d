#include "cli/exit_status.h"

#include <CLI/CLI.hpp>

namespace cli {

// The parser catches its RuntimeError around every callback and hands its
// code back to main.
void ExitWith(ExitStatus status) { throw CLI::RuntimeError(status); }

}  // namespace cli
