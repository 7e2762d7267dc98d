// selvaran serve: the local page for converting ledgers and the JSON
// service, on 127.0.0.1 unless --listen names another address.
//
// The tool holds the command's definition (its help, manual page and
// completion come from it) but not the service: once the arguments are
// valid it becomes the service program, which alone loads the HTTP and TLS
// libraries, so that no other command pays for loading them.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

#include "serve/service_options.h"

namespace serve {

// Gives `command` the options, description and footer of `serve`; once they
// are valid and the steering-data file is found, `run` gets them.
void DefineServeCommand(CLI::App& command, std::function<void(const ServiceOptions&)> run);

// The arguments that give a command defined so exactly `options`.
std::vector<std::string> ServeArguments(const ServiceOptions& options);

// The tool's subcommand: it hands its options to the service program.
void AddServeCommand(CLI::App& app);

}  // namespace serve
