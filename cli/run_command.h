// How a program of the tool parses its command line, runs the command and
// ends: the status of the run, and output that never reached its reader
// counted as a result not delivered.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

// Parses and runs; help and version end with 0, every parse error is a
// usage error, a command ends with the status it gave cli::ExitWith.
int RunCommand(CLI::App& app, int argc, char** argv);

// `status`, or 2 when the standard output could not be written (said on
// stderr).
int FinishOutput(int status);

}  // namespace cli
