// selvaran: conversions through TARVINEL from the shell, and the
// steering-data files they read.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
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
#include "cli/subcommand_check.h"
#include "serve/serve_command.h"

namespace {

int RunCommand(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& end) {
    return end.get_exit_code();
  } catch (const CLI::ParseError& error) {
    // Help and version end with 0; every parse error is a usage error.
    return app.exit(error) == 0 ? cli::kExitSuccess : cli::kExitUsage;
  } catch (const std::exception& error) {
    std::cerr << "error: " << error.what() << '\n';
    return cli::kExitUsage;
  }
  return cli::kExitSuccess;
}

// Output that never reached its reader is a result not delivered: a full
// disk, or a pipe whose reader has gone (with SIGPIPE ignored; otherwise
// the signal ends the tool at the write, as any filter). A command that
// could not do its work has said why already.
int FinishOutput(int status) {
  errno = 0;
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (written || status == cli::kExitUsage) return status;
  const int error = errno;
  std::cerr << "error: cannot write the standard output"
            << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << '\n';
  return cli::kExitUsage;
}

}  // namespace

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
    return FinishOutput(cli::PrintBashCompletion(app));
  }
  if (!cli::KnownSubcommands(app, argc, argv)) return FinishOutput(cli::kExitUsage);
  return FinishOutput(RunCommand(app, argc, argv));
}
