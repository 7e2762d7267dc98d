/*
 * Adds the `check` subcommand: the file is read whole, checked in memory, and its findings go to
 * stdout followed by a summary line. The exit status separates the outcomes: 2 when the file could
 * not be read, 1 when at least one finding is an error, and a normal return otherwise.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/data_command.h"
#include "cli/exit_status.h"
#include "cli/file_bytes.h"
#include "steerfile/check.h"

namespace cli {
namespace {

void RunCheck(const std::string& path) {
  std::string error;
  const std::optional<std::string> bytes = ReadFileBytes(path, error);
  if (!bytes) {
    std::cerr << "error: " << error << '\n';
    ExitWith(kExitUsage);
  }
  const std::vector<steerfile::Finding> findings = steerfile::CheckSteeringFile(*bytes);
  for (const steerfile::Finding& finding : findings) {
    std::cout << steerfile::FormatFinding(finding) << '\n';
  }
  std::cout << path << ": " << steerfile::SummarizeFindings(findings) << '\n';
  // Comes last, because ExitWith throws and would cut off the findings and the summary.
  if (steerfile::HasErrors(findings)) ExitWith(kExitFailure);
}

}  // namespace

void AddDataCheckCommand(CLI::App& data) {
  // Shared with the callback, which runs during parsing, after this function's locals are gone.
  auto path = std::make_shared<std::string>();
  CLI::App* command = data.add_subcommand("check", "Report the faults of a steering-data file");
  command->add_option("FILE", *path, "the steering-data file")->required();
  command->footer(
      "Reports the faults the reader passes over, as errors and warnings, each with its record "
      "(counted from 1), entry (rate k, project j, counted from 0) and byte offset in the file. "
      "Also warns where a rate differs from the official rate of a currency that joined the "
      "euro.\n\n" +
      ExitStatusHelp("errors found; warnings alone give 0",
                     "usage error, a file that cannot be read, an output that cannot be "
                     "written"));
  command->callback([path] { RunCheck(*path); });
}

}  // namespace cli
