// selvaran rates: the fixed rates that apply at a booking date.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

void AddRatesCommand(CLI::App& app);

}  // namespace cli
