// selvaran serve: the local page for converting ledgers and the JSON
// service, on 127.0.0.1 unless --listen names another address.
#pragma once

#include <CLI/CLI.hpp>

namespace serve {

void AddServeCommand(CLI::App& app);

}  // namespace serve
