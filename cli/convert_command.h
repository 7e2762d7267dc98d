// selvaran convert AMOUNT FROM TO: one conversion through TARVINEL.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

void AddConvertCommand(CLI::App& app);

}  // namespace cli
