/*
 * Turns the command line of the batch subcommand into a checked set of run options, runs the
 * conversion of a CSV ledger and puts the finished output files in place. The parser fills one
 * shared options struct; after parsing, its values are checked, then translated into the form the
 * batch library takes. The checks have to come first, because the translation relies on them.
 * Output files are prepared before the run and installed together only after it has succeeded, and
 * the exit status tells failed rows from a run that could not be done. The same options can also
 * be parsed from a plain list of arguments, without running anything.
 */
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
#include "batch/date_format.h"
#include "batch/header_names.h"
#include "batch/summary_report.h"
#include "cli/command_args.h"
#include "cli/data_location.h"
#include "cli/engine_flags.h"
#include "cli/exit_status.h"
#include "cli/output_file.h"
#include "cli/progress_line.h"
#include "cli/same_file.h"

namespace cli {
namespace {

constexpr char kStandardStream[] = "-";
// Caps both the --jobs argument and the default taken from the machine.
constexpr unsigned kMaxJobs = 256;

// The initial values are the command's defaults, and the help text shows them from here. The
// parser holds references to these fields, so the struct must live until parsing and the callback
// are over.
struct BatchCommandOptions {
  std::string input = kStandardStream;
  std::string output = kStandardStream;
  std::string amount_column = "amount", from_column = "from", to_column = "to",
              date_column = "date", rate_from_column = "rate_from", rate_to_column = "rate_to";
  // Unset means that the value comes from a column; a set one applies to every row.
  std::optional<std::string> from, to, date;
  std::string delimiter;  // empty: found from the header line
  std::string decimal = ".";
  std::string thousands;
  std::string date_format = std::string(batch::kDefaultDateFormat);
  std::string encoding;
  std::string rounding = "half-away";
  std::size_t skip_rows = 0, skip_footer = 0;
  // 0 means not given, since the range check on --jobs refuses a typed 0.
  unsigned jobs = 0;
  std::string summary;
  std::string errors;
  std::string data;
  bool exact = false, audit = false, use_double = false;
  // Which column options the command line gave.
  CLI::Option* date_column_option = nullptr;
  // These pointers belong to the parser's command object and are usable only while it exists.
  // AddRunOptions sets them, and RunOptionsOf reads them without a null check.
  CLI::Option* rate_from_column_option = nullptr;
  CLI::Option* rate_to_column_option = nullptr;
};

// Callers go on without an else branch after a failed check, so this must not return.
[[noreturn]] void Stop(const std::string& message) {
  std::cerr << "error: " << message << '\n';
  ExitWith(kExitUsage);
}

// The refusal text in CheckLedgerForm spells this number out, so the two have to change together.
constexpr std::size_t kMaxSkipFooter = 1000;

// Empty text gives '\0', which leaves the delimiter to be found from the header line. The word tab
// and a typed backslash followed by t both give the tab character; ";" is taken as it is, while
// ";;" is refused for its length.
char DelimiterOf(const std::string& text) {
  if (text.empty()) return '\0';
  if (text == "tab" || text == "\\t") return '\t';
  if (text.size() != 1 || !batch::IsUsableDelimiter(text[0])) {
    RefuseArgument("--delimiter", text,
                   "one character (or \"tab\") that is no quote, line break or part of a number");
  }
  return text[0];
}

unsigned DefaultJobs() {
  // The standard library may return 0 when it cannot tell the number of cores; one job is used
  // then. A machine with 300 cores gets 256.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : std::min(cores, kMaxJobs);
}

// No encoding given counts as UTF-8. The spellings are compared exactly, so another one has to be
// added here to be recognised.
bool IsUtf8Name(const std::string& encoding) {
  return encoding.empty() || encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8" ||
         encoding == "utf8";
}

// The grouping separator as the file's bytes write it.
std::string ThousandsOf(const std::string& text, const std::string& encoding) {
  const bool utf8 = IsUtf8Name(encoding);
  if (text.empty() || text == "." || text == "," || text == "'") return text;
  if (text == " " || text == "space") return " ";
  // A no-break space is two bytes in UTF-8 and is taken as the single byte A0 in any other
  // encoding. The argument itself is compared in its UTF-8 form, whatever the file's encoding is.
  if (text == "nbsp" || text == "\xC2\xA0" || text == "U+00A0") return utf8 ? "\xC2\xA0" : "\xA0";
  // Outside UTF-8 this separator has no byte form here, so the request falls through to the
  // refusal below.
  if ((text == "U+202F" || text == "\xE2\x80\xAF") && utf8) return "\xE2\x80\xAF";
  RefuseArgument("--thousands", text,
                 "one of . , ' space nbsp U+202F (U+202F in a UTF-8 file only)");
}

// Expects options that have passed CheckValues and whose column options were set by AddRunOptions.
// The steering file, the progress callback and the error sink are not set here; RunBatchCommand
// adds them.
batch::BatchOptions RunOptionsOf(const BatchCommandOptions& options) {
  batch::BatchOptions run;
  run.delimiter = DelimiterOf(options.delimiter);
  run.jobs = options.jobs == 0 ? DefaultJobs() : options.jobs;
  // With --audit, --double picks which engine fills the main columns: both flags give kAudit,
  // --audit alone kAuditExact. Without it, --double gives kDouble and no flag gives kExact.
  run.path = options.audit        ? (options.use_double ? batch::ConversionPath::kAudit
                                                        : batch::ConversionPath::kAuditExact)
             : options.use_double ? batch::ConversionPath::kDouble
                                  : batch::ConversionPath::kExact;
  // CheckLedgerForm has made sure that the text is exactly one character, a point or a comma.
  run.ledger.decimal = options.decimal[0];
  run.ledger.thousands = ThousandsOf(options.thousands, options.encoding);
  // Only a plain space widens the set; a no-break space asked for by name is taken literally. The
  // narrow no-break space is added for UTF-8 alone.
  if (run.ledger.thousands == " ") {
    // Spreadsheets group with no-break spaces where they show blanks.
    run.ledger.also_thousands = IsUtf8Name(options.encoding)
                                    ? std::vector<std::string>{"\xC2\xA0", "\xE2\x80\xAF"}
                                    : std::vector<std::string>{"\xA0"};
  }
  run.ledger.date_format = options.date_format;
  // The currencies are passed as empty texts when they come from columns, because no single pair
  // is known before the rows are read.
  run.ledger.rounding = RoundingArgument(options.rounding, !options.use_double,
                                         options.from.value_or(""), options.to.value_or(""));
  run.skip_rows = options.skip_rows;
  run.skip_footer = options.skip_footer;
  run.encoding = options.encoding;
  // The second value is fixed at true for amount, from and to. For the date and the rates it tells
  // a column name the user typed from the default one, even if both are equal: --date-column date
  // gives true, leaving the option out gives false. The third value is the constant that replaces
  // the column, where there is one.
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

void CheckLedgerForm(const BatchCommandOptions& options) {
  // This comes first because the comparisons below look at the first character of the text.
  if (options.decimal != "." && options.decimal != ",") {
    RefuseArgument("--decimal", options.decimal, "'.' or ','");
  }
  const char delimiter = DelimiterOf(options.delimiter);
  const std::string thousands = ThousandsOf(options.thousands, options.encoding);
  // With --delimiter "," and --decimal "," a row could not be split unambiguously. If no delimiter
  // was given it is '\0' here and clashes with nothing, as the real one is known only once the
  // header is read.
  if (delimiter == options.decimal[0] || thousands == options.decimal ||
      (delimiter != '\0' && thousands == std::string(1, delimiter))) {
    Stop("the delimiter, the decimal character and the thousands separator must differ");
  }
  // An empty answer means that the format is usable; otherwise the text says why not.
  if (const std::string why = batch::CheckDateFormat(options.date_format); !why.empty()) {
    RefuseArgument("--date-format", options.date_format, "a date format: " + why);
  }
  if (!batch::IsKnownEncoding(options.encoding)) {
    RefuseArgument("--encoding", options.encoding, "an encoding iconv knows (iconv -l)");
  }
  if (options.skip_footer > kMaxSkipFooter) {
    RefuseArgument("--skip-footer", std::to_string(options.skip_footer), "at most 1000");
  }
  // Called for its check alone: the result is dropped here and worked out again in RunOptionsOf,
  // so a bad rounding rule is refused before any file is opened.
  RoundingArgument(options.rounding, !options.use_double, options.from.value_or(""),
                   options.to.value_or(""));
}

void CheckValues(const BatchCommandOptions& options) {
  // The date format is checked in here, before ReadDate below uses it.
  CheckLedgerForm(options);
  if (options.from && !IsCurrencyCode(*options.from)) {
    RefuseArgument("--from", *options.from, "three capital letters");
  }
  if (options.to && !IsCurrencyCode(*options.to)) {
    RefuseArgument("--to", *options.to, "three capital letters");
  }
  // The date can be checked only after parsing has ended, because --date-format may follow --date
  // on the command line. The key is thrown away; only the refusal matters, and the text itself is
  // passed on to the run.
  tarvinel::DateKey key;
  if (options.date &&
      batch::ReadDate(*options.date, options.date_format, key) == batch::DateReading::kRefused) {
    RefuseArgument("--date", *options.date, "a calendar date of the format " + options.date_format);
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
    // The file is already in the list at this point, so its error text can be read from there
    // before the command stops.
    if (files_.back()->stream() == nullptr) Stop(files_.back()->error());
    return *files_.back();
  }

  void InstallAll() {
    std::vector<OutputFile*> files;
    for (const auto& file : files_) files.push_back(file.get());
    // The qualifier is needed: inside the class the plain name finds this member function, which
    // takes no arguments. The files are passed in the order they were opened, all in one call.
    if (const std::string error = cli::InstallAll(files); !error.empty()) Stop(error);
  }

 private:
  // Open hands out references that callers keep while more files are added. Holding pointers means
  // that growth of the vector moves the pointers and not the files.
  std::vector<std::unique_ptr<OutputFile>> files_;
};

// Chunk buffers of a megabyte and more come from the system and go back to
// it when freed. Otherwise the allocator raises its threshold as they are
// freed and keeps them in the arena of each converting thread, and a run
// of many threads holds a chunk's worth per thread long after the byte
// bound of the run has freed them.
void ReturnLargeBuffers() {
  constexpr int kLargeBuffer = 1 << 20;
  // Setting the threshold explicitly also switches off glibc's own adjustment of it, so it stays
  // at 1048576 bytes for the whole run.
  mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
}

// The reading thread's heap grows in steps of 16 MiB of address space
// (pages are taken only when used), not by each new chunk buffer: every
// growth of a heap holds up the page faults of all the run's threads.
void GrowHeapInLargeSteps() {
  // 16 << 20 is 16777216 bytes, asked for on top of what is needed each time the heap is extended.
  constexpr int kHeapStep = 16 << 20;
  mallopt(M_TOP_PAD, kHeapStep);
}

// The order matters: arguments are checked and clashes between files ruled out before anything is
// opened, and outputs are installed only after a run without error. Each failure on the way ends
// in Stop, so later steps can rely on the earlier ones.
void RunBatchCommand(const BatchCommandOptions& options) {
  CheckValues(options);
  // Both allocator settings have to be in force before RunBatch allocates its chunk buffers and
  // starts converting.
  ReturnLargeBuffers();
  GrowHeapInLargeSteps();
  batch::BatchOptions run = RunOptionsOf(options);
  const DataLocation data = UseDataFile(options.data);
  run.steering_file = data.path.string();
  // Nothing the run reads may be written over, nor two outputs be one.
  const std::string conflict = SameFileConflict({{"the steering-data file", data.path.string()},
                                                 {"the input", options.input, STDIN_FILENO},
                                                 {"the output", options.output, STDOUT_FILENO},
                                                 {"--summary", options.summary},
                                                 {"--errors", options.errors}});
  if (!conflict.empty()) Stop(conflict);

  std::FILE* input = stdin;
  if (options.input != kStandardStream) {
    input = std::fopen(options.input.c_str(), "rb");
    if (input == nullptr) Stop("cannot open " + options.input + ": " + std::strerror(errno));
  }
  batch::FileSource source(input);
  RunOutputs outputs;
  // Opened first so that it also comes first in the list given to InstallAll. The summary and
  // errors pointers stay null when not asked for, and the code below tests them for that.
  OutputFile& output = outputs.Open(options.output);
  OutputFile* summary = options.summary.empty() ? nullptr : &outputs.Open(options.summary);
  OutputFile* errors = options.errors.empty() ? nullptr : &outputs.Open(options.errors);

  std::optional<ProgressLine> progress;
  // Progress is drawn only on a terminal, which keeps it out of a redirected error log. The
  // callback refers to the local progress object, so it may be called only while this function
  // runs.
  if (isatty(fileno(stderr))) {
    progress.emplace(stderr, source.size());
    run.progress = [&progress](std::uint64_t rows, std::uint64_t bytes) {
      progress->Update(rows, bytes);
    };
  }
  // Declared outside the block because it is needed after the sinks are gone.
  batch::BatchOutcome outcome;
  {
    // The sinks end here, while their files are open: they give back the
    // disk room they reserved past the files' ends.
    batch::FileSink sink(output.stream());
    std::optional<batch::FileSink> errors_sink;
    // emplace returns a reference to the sink just built, and its address goes into the run
    // options. That pointer is good only until the block ends, so run must not be used for another
    // run afterwards.
    if (errors != nullptr) run.errors = &errors_sink.emplace(errors->stream());
    outcome = batch::RunBatch(source, sink, run);
  }
  // The progress line is ended before an error or the summary goes to the same stream.
  if (progress) progress->Finish();
  // Standard input was not opened here, so it is left open.
  if (input != stdin) std::fclose(input);

  const std::string input_name = options.input == kStandardStream ? "input" : options.input;
  if (outcome.error) {
    // No output file is created: it would be half a ledger.
    Stop(input_name + ": " + batch::Describe(*outcome.error));
  }
  // The totals exist only after the run, and the summary file must be complete before all files
  // are installed together.
  if (summary != nullptr) summary->Write(batch::SummaryJson(outcome.summary));
  outputs.InstallAll();
  std::cerr << batch::SummaryText(outcome.summary);
  // Failed rows do not hold back the output: with one bad row in a thousand, all files are in
  // place and the summary is printed, and only the exit status reports it.
  if (outcome.summary.rows_failed() != 0) ExitWith(kExitFailure);
}

// The options of a run, on `command`; the files are the caller's.
void AddRunOptions(CLI::App* command, const std::shared_ptr<BatchCommandOptions>& options) {
  command->add_option("--amount-column", options->amount_column, "column of the amounts")
      ->capture_default_str();
  // Kept in a local so that --from can exclude it below. The date and rate options go into the
  // struct instead, because RunOptionsOf asks later whether they were given.
  auto* from_column = command->add_option("--from-column", options->from_column,
                                          "column of the source currency codes");
  // Takes the field's present value as the default shown in the help, so the struct stays the one
  // place where defaults are set.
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
  // A constant and a column name for the same value contradict each other, so the parser refuses
  // the pair. The default column name does not count as given.
  command->add_option("--from", options->from, "one source currency for every row")
      ->excludes(from_column);
  command->add_option("--to", options->to, "one target currency for every row")
      ->excludes(to_column);
  command->add_option("--date", options->date, "one booking date for every row, in --date-format")
      ->excludes(options->date_column_option);
  command->add_option("--delimiter", options->delimiter,
                      "field delimiter: , ; | or tab; default: the one the header line holds");
  command
      ->add_option("--decimal", options->decimal, "decimal character of amounts and rates: . or ,")
      ->capture_default_str();
  command->add_option("--thousands", options->thousands,
                      "grouping separator of amounts and rates, in groups of three: . , ' space "
                      "nbsp U+202F; default: none");
  command
      ->add_option("--date-format", options->date_format,
                   "dates as %Y, %m, %d and literal characters (%d.%m.%Y, %Y-%m-%d)")
      ->capture_default_str();
  command->add_option(
      "--encoding", options->encoding,
      "encoding of the header names (iconv name, e.g. WINDOWS-1252); default UTF-8");
  command->add_option("--skip-rows", options->skip_rows,
                      "lines above the header (report titles), passed through");
  command
      ->add_option("--skip-footer", options->skip_footer,
                   "records at the end (totals), passed through with the added columns empty")
      ->check(CLI::Range(std::size_t{0}, kMaxSkipFooter));
  command
      ->add_option("--rounding", options->rounding,
                   "half-away (the general rule) or bg-payments (BGN to EUR payments)")
      ->capture_default_str();
  // The lower bound of 1 keeps 0 free to mean that the option was absent.
  command
      ->add_option("--jobs", options->jobs,
                   "threads converting chunks of the file; default: the machine's cores")
      ->check(CLI::Range(1u, kMaxJobs));
  AddEngineFlags(
      *command, options->use_double, options->exact,
      "convert on TARVINEL's doubles: the texts TARVINEL returns for the row's arguments",
      "the default: exact decimals, amounts (at most 28 digits) and market rates (at "
      "most 19) as written");
  command->add_flag("--audit", options->audit,
                    "convert every row both ways: the four columns of the engine in use, then "
                    "the other's as exact_* (with --double) or double_*; the summary counts the "
                    "rows that differ by currency pair");
  // The figures here have to match the conversion. 9500 x 1.95583 is exactly 18580.385, a tie that
  // half-away takes up to 18580.39. For bg-payments, 2000 / 1.95583 is 1022.5837..., cut to
  // 1022.583 and raised to 1022.59 because the third decimal is not 0.
  command->footer(
      "Output: every input row as it stands, with the columns converted (plain decimal in the "
      "input's decimal character, whole units for a currency without minor unit), round_diff "
      "(the part cut off), phase and code. A failing row keeps its columns, gets its code and an "
      "empty converted, and the run goes on. Lines above the header (--skip-rows), empty lines "
      "and the records of --skip-footer pass through, so that the lines of input and output "
      "match. The summary with the control totals per currency pair, the rows of each failure "
      "code with their first ten lines, goes to stderr.\n\n"
      "Engine: exact decimal arithmetic by default, the legal result (9500 EUR to DEM is "
      "18580.39; a double gives 18580.38); --double gives TARVINEL's texts. --audit keeps the "
      "columns of the engine in use and adds the other's; a row differs when its code or "
      "converted amount does. --rounding bg-payments rounds BGN to EUR as Bulgaria's rule for "
      "payments does: the exact euro amount cut to three decimals, raised to the next cent when "
      "the third is not 0, else cut to two (2000 BGN = 1022.59 EUR); what it cuts off can reach "
      "almost a cent. Rows of another pair get 709.\n\n"
      "Codes: 0, a code of TARVINEL, or of the batch: 701 amount empty or not a number (a bad "
      "grouping included), 702 market rate not a number, 703 row shorter than the header, 704 "
      "amount of more than 28 digits, 705 market rate of more than 19 digits, 706 date not of "
      "the format or no calendar date, 707 currency code not three letters, 708 market rate "
      "negative or not finite where the row uses it, 709 pair not covered by the rounding "
      "rule.\n\n" +
      ExitStatusHelp(
          "some rows failed",
          "usage error, no steering-data file found, an unreadable input, malformed CSV at a "
          "named line, a missing column, two of the run's files that are one, an output that "
          "cannot be written or replaced"));
}

}  // namespace

void AddBatchCommand(CLI::App& app) {
  // Shared because the parser writes into it and the callback reads it after this function has
  // returned; the callback's copy of the pointer keeps it alive.
  auto options = std::make_shared<BatchCommandOptions>();
  CLI::App* command =
      app.add_subcommand("batch", "Convert every row of a CSV ledger: [INPUT [OUTPUT]]");
  // Names without dashes are positional, so INPUT has to be added before OUTPUT to take the first
  // argument.
  command->add_option("INPUT", options->input, "CSV ledger with a header row; - or absent: stdin");
  command->add_option("OUTPUT", options->output,
                      "the ledger with four columns added; - or absent: stdout");
  AddRunOptions(command, options);
  command->add_option("--summary", options->summary, "also write the summary as JSON to this file");
  command->add_option("--errors", options->errors,
                      "also write every failed row to this file: line, code, message, its fields");
  command->add_option("--data", options->data,
                      "steering-data file; else MIRVA_STEUDAT, ./MIRVA.DAT, the bundled file");
  command->callback([options] { RunBatchCommand(*options); });
}

// Parses the run options alone, with the same checks as the command. The file arguments, such as
// INPUT, --summary and --data, are not registered here, so the parser rejects them; the steering
// file is left for the caller to set.
batch::BatchOptions BatchRunOptions(const std::vector<std::string>& arguments) {
  auto options = std::make_shared<BatchCommandOptions>();
  CLI::App command("batch run options", "batch");
  AddRunOptions(&command, options);
  // The parser takes a vector of arguments from its back, so the list is turned round: --jobs 4 is
  // handed over as 4, --jobs. An argument it cannot parse is reported by an exception, which
  // passes to the caller.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  command.parse(reversed);
  CheckValues(*options);
  // Must run while the local command still exists, since it asks the command's options whether
  // they were given.
  return RunOptionsOf(*options);
}

}  // namespace cli
