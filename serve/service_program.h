// The program that holds the local service, started by the tool's `serve`
// in its own place: the same process goes on as the service program.
#pragma once

#include "serve/service_options.h"

namespace serve {

// Replaces the process with the service program, given `options` as its
// arguments: the first that is there of the program beside the tool (a
// build tree) and the one in the installed layout's libexec folder, both
// found from the tool's own place. Returns never: when neither is there or
// it cannot be run, says so in one line and ends the command with status 2.
[[noreturn]] void StartServiceProgram(const ServiceOptions& options);

}  // namespace serve
