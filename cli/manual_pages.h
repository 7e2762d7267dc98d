// Manual pages and the bash completion of selvaran, written from the
// parser's own description of its commands, so that they cannot drift from
// --help. The build writes them with the tool itself.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace cli {

// Writes selvaran.1 and selvaran-<command>[-<subcommand>].1 for every
// visible command into `dir`. Returns the exit status.
int WriteManualPages(const CLI::App& app, const std::string& dir, const std::string& version);

// Prints a bash completion script for the commands and options.
int PrintBashCompletion(const CLI::App& app);

}  // namespace cli
