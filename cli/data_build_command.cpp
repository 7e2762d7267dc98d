/*
 * Adds the `build` subcommand and runs it: the TOML text is read, parsed into a source, turned
 * into bytes in memory, checked, and only then installed at the target. Each stage that fails
 * reports on stderr and ends the command with status 2, so later stages can count on the results
 * of earlier ones. Findings of the check speak of records and entries in the bytes; the line table
 * kept with the parsed source takes them back to lines of the TOML file.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/data_command.h"
#include "cli/exit_status.h"
#include "cli/file_bytes.h"
#include "cli/output_file.h"
#include "cli/same_file.h"
#include "steerfile/check.h"
#include "steerfile/toml_source.h"

namespace cli {
namespace {

struct BuildOptions {
  std::string source, output;
};

// The source line of the part a finding of the built file names.
int SourceLine(const steerfile::SourceLines& lines, const steerfile::Finding& finding) {
  if (finding.record < 1 || static_cast<std::size_t>(finding.record) > lines.records.size()) {
    return 1;
  }
  const std::size_t record = static_cast<std::size_t>(finding.record) - 1;
  // A negative index would turn into a huge value here, fail both bounds checks and fall back to
  // the line of the record itself.
  const std::size_t index = static_cast<std::size_t>(finding.index);
  if (finding.entry == steerfile::EntryKind::kRate && index < lines.rates[record].size()) {
    return lines.rates[record][index];
  }
  if (finding.entry == steerfile::EntryKind::kProject && index < lines.projects[record].size()) {
    return lines.projects[record][index];
  }
  return lines.records[record];
}

// Keeps the counting of the finding, e.g. "record 2, rate 0"; a finding about the record as a
// whole gets no entry part.
std::string EntryText(const steerfile::Finding& finding) {
  std::string out = "record " + std::to_string(finding.record);
  if (finding.entry == steerfile::EntryKind::kRate)
    out += ", rate " + std::to_string(finding.index);
  if (finding.entry == steerfile::EntryKind::kProject) {
    out += ", project " + std::to_string(finding.index);
  }
  return out;
}

[[noreturn]] void StopWriting(const std::string& error) {
  std::cerr << "error: " << error << "; no file written\n";
  ExitWith(kExitUsage);
}

void RunBuild(const BuildOptions& options) {
  const std::string conflict =
      SameFileConflict({{"the source", options.source}, {"the output", options.output}});
  if (!conflict.empty()) {
    std::cerr << "error: " << conflict << '\n';
    ExitWith(kExitUsage);
  }
  // Prepared first, so that a target that cannot be replaced stops the
  // build before any work.
  OutputFile output(options.output, SpecialTarget::kRefuse);
  // A null stream means the target could not be prepared; the reason is in error().
  if (output.stream() == nullptr) StopWriting(output.error());

  std::string error;
  const std::optional<std::string> text = ReadFileBytes(options.source, error);
  if (!text) {
    std::cerr << "error: " << error << '\n';
    ExitWith(kExitUsage);
  }
  std::vector<steerfile::SourceError> errors;
  const std::optional<steerfile::Source> source =
      steerfile::ReadTomlSource(*text, options.source, errors);
  if (!source) {
    for (const steerfile::SourceError& fault : errors) {
      std::cerr << options.source << ':' << fault.line << ": error: " << fault.message << '\n';
    }
    std::cerr << "no file written\n";
    ExitWith(kExitUsage);
  }

  const std::string bytes = steerfile::BuildSteeringFile(*source);
  // What the check finds in the bytes is a fault of the source: a
  // currency twice, key dates out of order, no project of eight blanks.
  const std::vector<steerfile::Finding> findings = steerfile::CheckSteeringFile(bytes);
  // Every finding is printed before the errors decide, so one run shows warnings and errors
  // together.
  for (const steerfile::Finding& finding : findings) {
    const bool is_error = finding.severity == steerfile::Severity::kError;
    std::cerr << options.source << ':' << SourceLine(source->lines, finding) << ": "
              << (is_error ? "error: " : "warning: ") << EntryText(finding) << ": "
              << finding.message << '\n';
  }
  if (steerfile::HasErrors(findings)) {
    std::cerr << "no file written\n";
    ExitWith(kExitUsage);
  }

  output.Write(bytes);
  // Success is reported only after the install went through; an empty error text means it did.
  error = InstallAll({&output});
  if (!error.empty()) StopWriting(error);
  std::cout << "wrote " << options.output << ": " << bytes.size() << " bytes, "
            << source->records.size() << (source->records.size() == 1 ? " record" : " records")
            << '\n';
}

}  // namespace

void AddDataBuildCommand(CLI::App& data) {
  // The parser fills these options and runs the callback after this function has returned, so the
  // callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<BuildOptions>();
  CLI::App* command =
      data.add_subcommand("build", "Write a steering-data file from its TOML source");
  command->add_option("SOURCE", options->source, "the TOML source, e.g. data/euro.toml")
      ->required();
  command->add_option("-o,--output", options->output, "the steering-data file to write")
      ->required();
  command->footer(
      "Writes the file byte for byte as the reader expects it. The file appears whole or not at "
      "all: it is written beside the target, synced and renamed; after any fault no file is "
      "left. Faults of the source are reported with their line; warnings do not stop the "
      "build.\n\n" +
      ExitStatusHelp(nullptr,
                     "usage error, a source that cannot be read or has errors, an output that "
                     "is the source or cannot be written or replaced"));
  command->callback([options] { RunBuild(*options); });
}

}  // namespace cli
