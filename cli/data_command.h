// selvaran data build|show|check: steering-data files from their source,
// in readable form, and their faults.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

void AddDataCommand(CLI::App& app);

// The subcommands of `data`, each in a file of its own.
void AddDataBuildCommand(CLI::App& data);
void AddDataShowCommand(CLI::App& data);
void AddDataCheckCommand(CLI::App& data);

}  // namespace cli
