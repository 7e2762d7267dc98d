// The service program's work: the local service on the given options,
// from the line that gives its address until SIGINT or SIGTERM.
#pragma once

#include "serve/service_options.h"

namespace serve {

// Returns when a signal stopped the service; ends the command with status
// 2 (cli::ExitWith) when it cannot listen or fails.
void RunService(const ServiceOptions& options);

// The service program's main: its arguments taken apart by the definition
// of `serve`, then the service run on them; the exit status.
int ServiceMain(int argc, char** argv);

}  // namespace serve
