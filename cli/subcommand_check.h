// Subcommands missing or mistyped on the command line.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

// For a command that was given none of its subcommands: names them on
// stderr and ends with the usage status.
[[noreturn]] void RefuseMissingSubcommand(const CLI::App& command);

// False, after naming it and the known ones on stderr, when a word of the
// command line stands where a subcommand belongs and is none. The parser
// would report it only among all unexpected arguments.
bool KnownSubcommands(const CLI::App& app, int argc, const char* const* argv);

}  // namespace cli
