// selvaran batch [INPUT [OUTPUT]]: converts every row of a CSV ledger, as
// TARVINEL converts each row's arguments, with control totals.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "batch/batch_run.h"

namespace cli {

void AddBatchCommand(CLI::App& app);

// The run options that `selvaran batch` takes from these arguments (its
// options without the files, e.g. {"--delimiter", ";", "--exact"}), checked
// as the command checks them. A parse error throws CLI::ParseError with its
// message; a refused value writes its message to stderr and throws
// CLI::RuntimeError, as the command does.
batch::BatchOptions BatchRunOptions(const std::vector<std::string>& arguments);

}  // namespace cli
