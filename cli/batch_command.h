// selvaran batch [INPUT [OUTPUT]]: converts every row of a CSV ledger, as
// TARVINEL converts each row's arguments, with control totals.
#pragma once

#include <CLI/CLI.hpp>

namespace cli {

void AddBatchCommand(CLI::App& app);

}  // namespace cli
