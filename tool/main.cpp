// selvaran: conversions through TARVINEL from the shell, and the
// steering-data files they read.
#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "cli/batch_command.h"
#include "cli/convert_command.h"
#include "cli/data_command.h"
#include "cli/exit_status.h"
#include "cli/help_format.h"
#include "cli/manual_pages.h"
#include "cli/rates_command.h"
#include "cli/run_command.h"
#include "cli/subcommand_check.h"
#include "serve/serve_command.h"

int main(int argc, char** argv) {
  CLI::App app(
      "Converts amounts between the euro and the national currencies that joined it, through "
      "TARVINEL and its steering data.",
      "selvaran");
  app.footer(
      "The steering-data file is the one --data names, else the one MIRVA_STEUDAT names, else "
      "MIRVA.DAT in the current directory, else the bundled MIRVA.DAT beside the executable or "
      "in ../share/selvaran from its directory.\n\n" +
      cli::ExitStatusHelp());
  // Checked by hand rather than with require_subcommand, so that a
  // mistyped subcommand is named as unexpected instead.
  app.callback([&app] {
    if (app.get_subcommands().empty()) cli::RefuseMissingSubcommand(app);
  });
  app.set_version_flag("--version", "selvaran " SELVARAN_VERSION);
  // Set before the subcommands are added: each takes its parent's.
  app.formatter(std::make_shared<cli::HelpFormatter>());
  cli::AddConvertCommand(app);
  cli::AddBatchCommand(app);
  cli::AddRatesCommand(app);
  cli::AddDataCommand(app);
  serve::AddServeCommand(app);

  // What the build writes with the tool: the manual pages and the bash
  // completion, from the commands as defined above.
  if (argc == 3 && std::string_view(argv[1]) == "--write-manual-pages") {
    return cli::WriteManualPages(app, argv[2], SELVARAN_VERSION);
  }
  if (argc == 2 && std::string_view(argv[1]) == "--bash-completion") {
    return cli::FinishOutput(cli::PrintBashCompletion(app));
  }
  if (!cli::KnownSubcommands(app, argc, argv)) return cli::FinishOutput(cli::kExitUsage);
  return cli::FinishOutput(cli::RunCommand(app, argc, argv));
}
