/*
 * Adds the `show` subcommand, which prints a steering-data file on stdout either as a readable
 * listing or, with --toml, as source text. Both forms start from the same bytes in memory; only
 * the TOML form has a refusal path here, which ends the command with status 2.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/data_command.h"
#include "cli/exit_status.h"
#include "cli/file_bytes.h"
#include "steerfile/show.h"
#include "steerfile/toml_emit.h"

namespace cli {
namespace {

struct ShowOptions {
  std::string path;
  bool toml = false;
};

void RunShow(const ShowOptions& options) {
  std::string error;
  const std::optional<std::string> bytes = ReadFileBytes(options.path, error);
  if (!bytes) {
    std::cerr << "error: " << error << '\n';
    ExitWith(kExitUsage);
  }
  if (!options.toml) {
    steerfile::ShowSteeringFile(*bytes, std::cout);
    return;
  }
  std::string why;
  const std::optional<std::string> source = steerfile::EmitTomlSource(*bytes, why);
  // A refusal is reported before anything goes to stdout, so a redirected output stays empty
  // rather than holding half a source.
  if (!source) {
    std::cerr << "error: " << options.path << " cannot be written as TOML source: " << why << '\n';
    ExitWith(kExitUsage);
  }
  std::cout << *source;
}

}  // namespace

void AddDataShowCommand(CLI::App& data) {
  // The parser writes into this object and the callback reads it later; the captured pointer keeps
  // it alive for both.
  auto options = std::make_shared<ShowOptions>();
  CLI::App* command = data.add_subcommand("show", "Show a steering-data file in readable form");
  command->add_option("FILE", options->path, "the steering-data file")->required();
  command->add_flag("--toml", options->toml,
                    "print the TOML source that `data build` turns into the same bytes");
  command->footer(
      "Shows every record, rate entry and project entry: each field as stored and, behind "
      "\"->\", what the reader takes from it (cut codes, counts, separators turned into "
      "terminators \\0).\n\n" +
      ExitStatusHelp(nullptr,
                     "usage error, a file that cannot be read, --toml and the file holds what "
                     "the source form cannot keep, an output that cannot be written"));
  command->callback([options] { RunShow(*options); });
}

}  // namespace cli
