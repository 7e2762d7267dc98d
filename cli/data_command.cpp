/*
 * Hangs the three subcommands under `data`; the parent's callback runs after parsing, when
 * get_subcommands() holds the ones given, and refuses a bare `data`.
 */
#include "cli/data_command.h"

#include "cli/exit_status.h"
#include "cli/subcommand_check.h"

namespace cli {

void AddDataCommand(CLI::App& app) {
  CLI::App* data =
      app.add_subcommand("data", "Steering-data files: build one from TOML, show one, check one");
  data->callback([data] {
    if (data->get_subcommands().empty()) RefuseMissingSubcommand(*data);
  });
  data->footer(ExitStatusHelp());
  AddDataBuildCommand(*data);
  AddDataShowCommand(*data);
  AddDataCheckCommand(*data);
}

}  // namespace cli
