#include "cli/batch_command.h"

#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/byte_stream.h"
#include "batch/summary_report.h"
#include "cli/command_args.h"
#include "cli/data_location.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/progress_line.h"
#include "cli/same_file.h"

namespace cli {
namespace {

constexpr char kStandardStream[] = "-";
constexpr unsigned kMaxJobs = 256;

struct BatchCommandOptions {
  std::string input = kStandardStream;
  std::string output = kStandardStream;
  std::string amount_column = "amount", from_column = "from", to_column = "to",
              date_column = "date", rate_from_column = "rate_from", rate_to_column = "rate_to";
  std::optional<std::string> from, to, date;
  std::string delimiter = ",";
  unsigned jobs = 0;
  std::string summary;
  std::string data;
  bool exact = false, audit = false;
  // Which column options the command line gave.
  CLI::Option* date_column_option = nullptr;
  CLI::Option* rate_from_column_option = nullptr;
  CLI::Option* rate_to_column_option = nullptr;
};

[[noreturn]] void Stop(const std::string& message) {
  std::cerr << "error: " << message << '\n';
  ExitWith(kExitUsage);
}

char DelimiterOf(const std::string& text) {
  if (text == "tab" || text == "\\t") return '\t';
  if (text.size() != 1 || !batch::IsUsableDelimiter(text[0])) {
    RefuseArgument("--delimiter", text,
                   "one character (or \"tab\") that is no quote, line break or part of a number");
  }
  return text[0];
}

unsigned DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : std::min(cores, kMaxJobs);
}

batch::BatchOptions RunOptionsOf(const BatchCommandOptions& options) {
  batch::BatchOptions run;
  run.delimiter = DelimiterOf(options.delimiter);
  run.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
  run.path = options.audit   ? batch::ConversionPath::kAudit
             : options.exact ? batch::ConversionPath::kExact
                             : batch::ConversionPath::kDouble;
  batch::ColumnChoices& columns = run.columns;
  columns.amount = {options.amount_column, true, std::nullopt};
  columns.from = {options.from_column, true, options.from};
  columns.to = {options.to_column, true, options.to};
  columns.date = {options.date_column, options.date_column_option->count() > 0, options.date};
  columns.rate_from = {options.rate_from_column, options.rate_from_column_option->count() > 0,
                       std::nullopt};
  columns.rate_to = {options.rate_to_column, options.rate_to_column_option->count() > 0,
                     std::nullopt};
  return run;
}

void CheckValues(const BatchCommandOptions& options) {
  if (options.from && !IsCurrencyCode(*options.from)) {
    RefuseArgument("--from", *options.from, "three capital letters");
  }
  if (options.to && !IsCurrencyCode(*options.to)) {
    RefuseArgument("--to", *options.to, "three capital letters");
  }
  if (options.date && !IsDateArgument(*options.date)) {
    RefuseArgument("--date", *options.date, "a calendar date YYYYMMDD");
  }
}

// The files a run writes: the ledger first, then those it writes at the
// end. Every one is prepared before the run and takes its place only
// when all are complete.
class RunOutputs {
 public:
  // Standard output, a terminal, pipe or device is written as the bytes
  // come; a file takes its name only once the whole run has succeeded.
  OutputFile& Open(const std::string& name) {
    files_.push_back(name == kStandardStream
                         ? std::make_unique<OutputFile>()
                         : std::make_unique<OutputFile>(name, SpecialTarget::kWriteDirectly));
    if (files_.back()->stream() == nullptr) Stop(files_.back()->error());
    return *files_.back();
  }

  void InstallAll() {
    std::vector<OutputFile*> files;
    for (const auto& file : files_) files.push_back(file.get());
    if (const std::string error = cli::InstallAll(files); !error.empty()) Stop(error);
  }

 private:
  std::vector<std::unique_ptr<OutputFile>> files_;
};

// Chunk buffers of a megabyte and more come from the system and go back to
// it when freed. Otherwise the allocator raises its threshold as they are
// freed and keeps them in the arena of each converting thread, and a run
// of many threads holds a chunk's worth per thread long after the byte
// bound of the run has freed them.
void ReturnLargeBuffers() {
  constexpr int kLargeBuffer = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
}

void RunBatchCommand(const BatchCommandOptions& options) {
  CheckValues(options);
  ReturnLargeBuffers();
  batch::BatchOptions run = RunOptionsOf(options);
  const DataLocation data = UseDataFile(options.data);
  run.steering_file = data.path.string();
  // Nothing the run reads may be written over, nor two outputs be one.
  const std::string conflict = SameFileConflict({{"the steering-data file", data.path.string()},
                                                 {"the input", options.input, STDIN_FILENO},
                                                 {"the output", options.output, STDOUT_FILENO},
                                                 {"--summary", options.summary}});
  if (!conflict.empty()) Stop(conflict);

  std::FILE* input = stdin;
  if (options.input != kStandardStream) {
    input = std::fopen(options.input.c_str(), "rb");
    if (input == nullptr) Stop("cannot open " + options.input + ": " + std::strerror(errno));
  }
  batch::FileSource source(input);
  RunOutputs outputs;
  batch::FileSink sink(outputs.Open(options.output).stream());
  OutputFile* summary = options.summary.empty() ? nullptr : &outputs.Open(options.summary);

  std::optional<ProgressLine> progress;
  if (isatty(fileno(stderr))) {
    progress.emplace(stderr, source.size());
    run.progress = [&progress](std::uint64_t rows, std::uint64_t bytes) {
      progress->Update(rows, bytes);
    };
  }
  const batch::BatchOutcome outcome = batch::RunBatch(source, sink, run);
  if (progress) progress->Finish();
  if (input != stdin) std::fclose(input);

  const std::string input_name = options.input == kStandardStream ? "input" : options.input;
  if (outcome.error) {
    // No output file is created: it would be half a ledger.
    Stop(input_name + ": " + batch::Describe(*outcome.error));
  }
  if (summary != nullptr) summary->Write(batch::SummaryJson(outcome.summary));
  outputs.InstallAll();
  std::cerr << batch::SummaryText(outcome.summary);
  if (outcome.summary.rows_failed() != 0) ExitWith(kExitFailure);
}

// The options of a run, on `command`; the files are the caller's.
void AddRunOptions(CLI::App* command, const std::shared_ptr<BatchCommandOptions>& options) {
  command->add_option("--amount-column", options->amount_column, "column of the amounts")
      ->capture_default_str();
  auto* from_column = command->add_option("--from-column", options->from_column,
                                          "column of the source currency codes");
  from_column->capture_default_str();
  auto* to_column =
      command->add_option("--to-column", options->to_column, "column of the target currency codes");
  to_column->capture_default_str();
  options->date_column_option =
      command->add_option("--date-column", options->date_column,
                          "column of the booking dates YYYYMMDD; without one, today");
  options->date_column_option->capture_default_str();
  options->rate_from_column_option =
      command->add_option("--rate-from-column", options->rate_from_column,
                          "column of the source's market rates; empty or absent: none");
  options->rate_from_column_option->capture_default_str();
  options->rate_to_column_option =
      command->add_option("--rate-to-column", options->rate_to_column,
                          "column of the target's market rates; empty or absent: none");
  options->rate_to_column_option->capture_default_str();
  command->add_option("--from", options->from, "one source currency for every row")
      ->excludes(from_column);
  command->add_option("--to", options->to, "one target currency for every row")
      ->excludes(to_column);
  command->add_option("--date", options->date, "one booking date YYYYMMDD for every row")
      ->excludes(options->date_column_option);
  command->add_option("--delimiter", options->delimiter, "field delimiter: , ; | or tab")
      ->capture_default_str();
  command
      ->add_option("--jobs", options->jobs,
                   "threads converting chunks of the file; default: the machine's cores")
      ->check(CLI::Range(1u, kMaxJobs));
  auto* exact = command->add_flag(
      "--exact", options->exact,
      "convert on exact decimals instead of TARVINEL's doubles: amounts (at most 28 digits) and "
      "market rates (at most 19) as written, the same rules, halves away from zero");
  command
      ->add_flag("--audit", options->audit,
                 "convert every row both ways: the four columns from the doubles, then "
                 "exact_converted, exact_round_diff and exact_code; the summary counts the rows "
                 "that differ by currency pair")
      ->excludes(exact);
  command->footer(
      "Output: every input row as it stands, with the columns converted (plain decimal, whole "
      "units for a currency without minor unit), round_diff (the part cut off), phase and code "
      "(0, a code of TARVINEL, or 701 amount not a number, 702 market rate not a number, 703 "
      "row shorter than the header). A failing row keeps its columns and the run goes on. The "
      "summary with the control totals per currency pair goes to stderr.\n\n"
      "--exact fills the four columns from exact decimal arithmetic; a text beyond its digits "
      "gets 704 (amount) or 705 (market rate). --audit keeps the four columns of the doubles and "
      "adds the exact ones; a row differs when its code or converted amount does, and the "
      "summary gives the differing rows of each currency pair (text: the pairs that differ; "
      "JSON: \"audit\" with every pair).\n\n" +
      ExitStatusHelp(
          "some rows failed",
          "usage error, no steering-data file found, an unreadable input, malformed CSV at a "
          "named line, a missing column, two of the run's files that are one, an output that "
          "cannot be written or replaced"));
}

}  // namespace

void AddBatchCommand(CLI::App& app) {
  auto options = std::make_shared<BatchCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "batch", "Convert every row of a CSV ledger as TARVINEL would: [INPUT [OUTPUT]]");
  command->add_option("INPUT", options->input, "CSV ledger with a header row; - or absent: stdin");
  command->add_option("OUTPUT", options->output,
                      "the ledger with four columns added; - or absent: stdout");
  AddRunOptions(command, options);
  command->add_option("--summary", options->summary, "also write the summary as JSON to this file");
  command->add_option("--data", options->data,
                      "steering-data file; else MIRVA_STEUDAT, ./MIRVA.DAT, the bundled file");
  command->callback([options] { RunBatchCommand(*options); });
}

batch::BatchOptions BatchRunOptions(const std::vector<std::string>& arguments) {
  auto options = std::make_shared<BatchCommandOptions>();
  CLI::App command("batch run options", "batch");
  AddRunOptions(&command, options);
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  command.parse(reversed);
  CheckValues(*options);
  return RunOptionsOf(*options);
}

}  // namespace cli
