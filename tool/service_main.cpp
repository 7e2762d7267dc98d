// selvaran-serve: the local page and JSON service of `selvaran serve`, the
// one program of the tool that loads the HTTP and TLS libraries. The tool
// starts it in its own process with the options it has checked; it takes
// them apart with the same definition.
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/help_format.h"
#include "cli/run_command.h"
#include "serve/run_service.h"
#include "serve/serve_command.h"

int main(int argc, char** argv) {
  CLI::App app("", "selvaran serve");
  app.formatter(std::make_shared<cli::HelpFormatter>());
  serve::DefineServeCommand(app, serve::RunService);
  return cli::FinishOutput(cli::RunCommand(app, argc, argv));
}
