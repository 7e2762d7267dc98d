// The program that holds the local service, started by the tool's `serve`
// in its own place: the same process goes on as the service program.
#pragma once

#include <filesystem>
#include <vector>

#include "serve/service_options.h"

namespace serve {

// Where the tool looks for the service program, in this order: beside
// the tool (a build tree), then in the installed layout's libexec folder.
std::vector<std::filesystem::path> ServiceProgramPaths(const std::filesystem::path& tool_dir);

// Replaces the process with the first of those paths that is there, given
// `options` as its arguments. Returns never: when none is there or it
// cannot be run, says so in one line and ends the command with status 2.
[[noreturn]] void StartServiceProgram(const ServiceOptions& options);

}  // namespace serve
