// --double and --exact, the engine flags of the converting commands: the
// exact decimal engine by default, --double for TARVINEL's texts, --exact
// accepted for the default; the two exclude each other.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

// Adds both flags to command; the help texts say what each means there.
void AddEngineFlags(CLI::App& command, bool& use_double, bool& exact,
                    const std::string& double_help, const std::string& exact_help);

}  // namespace cli
