#include "batch/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "batch/chunk_converter.h"
#include "batch/chunk_reader.h"
#include "batch/csv_reader.h"
#include "batch/delimiter_choice.h"
#include "batch/header_names.h"
#include "batch/pair_settlement.h"
#include "batch/row_converter.h"
#include "batch/steering_cache.h"
#include "tarvinel/date_key.h"

namespace batch {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr unsigned kChunksInFlightPerJob = 2;

BatchError FromCsv(const CsvError& error) { return BatchError{error.line, error.message}; }

TodayKey ResolveToday() {
  tarvinel::DateKey key;
  if (!tarvinel::TodayKey(key)) return std::nullopt;
  return std::string(key);
}

// What every chunk's conversion shares.
struct RunContext {
  explicit RunContext(const std::string& steering_file) : cache(steering_file) {}
  bool keep_errors = false;
  ColumnPlan plan;
  RowFormat format;
  SteeringCache cache;
  TodayKey today;
};

// A chunk and its conversion. A job that has been written takes the next
// chunk with the buffers it has: memory that is already there, not new
// pages for every chunk.
struct Job {
  Chunk chunk;
  ChunkResult result;
  bool done = false;
  std::uint64_t rows_done = 0;  // the run's rows up to this chunk's, once in the summary

  // Ready for the next chunk; the result is cleared by the converter.
  void Reuse() {
    chunk.bytes.clear();
    done = false;
  }
};

// The memory a job holds: its buffers, which it keeps from chunk to chunk.
std::size_t HeldBytes(const Job& job) {
  return job.chunk.bytes.capacity() + job.result.output.capacity();
}

// On the converter's thread: the previous chunk's result is cleared there,
// not on the thread that reads or writes for all. The chunk's pair totals
// and audit counts stay with the converter's rows, not in the chunk's
// summary.
void Convert(RunContext& run, RowConverter& rows, Job& job) {
  job.result.output.clear();
  job.result.errors.clear();
  job.result.summary = Summary{};
  job.result.error.reset();
  rows.StartChunk(job.chunk.end_offset);
  ConvertChunk(job.chunk.bytes, job.chunk.first_line, run.plan.width, run.format.delimiter, rows,
               job.result, run.keep_errors);
}

// Writes finished jobs in input order and keeps the summary.
class OrderedWriter {
 public:
  OrderedWriter(ByteSink& output, const BatchOptions& options, BatchOutcome& outcome)
      : output_(output), options_(options), outcome_(outcome) {}

  // Writes the job's rows; false when the run stops at this job.
  bool Write(const Job& job) {
    if (job.result.error) {
      outcome_.error = FromCsv(*job.result.error);
      return false;
    }
    if (!output_.Write(job.result.output)) {
      outcome_.error = BatchError{0, "cannot write the output: " + output_.error()};
      return false;
    }
    if (options_.errors != nullptr && !options_.errors->Write(job.result.errors)) {
      outcome_.error = BatchError{0, "cannot write the failed rows: " + options_.errors->error()};
      return false;
    }
    return true;
  }

  // Adds a written job to the summary, in input order.
  void Merge(Job& job) {
    outcome_.summary.Merge(job.result.summary);
    job.rows_done = outcome_.summary.rows_read;
  }

  void Report(const Job& job) const {
    if (options_.progress) options_.progress(job.rows_done, job.chunk.end_offset);
  }

 private:
  ByteSink& output_;
  const BatchOptions& options_;
  BatchOutcome& outcome_;
};

// Text in UTF-16 or UTF-32, told by its byte order mark, which no byte of
// it may be read as.
std::optional<std::string> RefuseWideText(std::string_view bytes) {
  const char* name = bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))   ? "UTF-32LE"
                     : bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)) ? "UTF-32BE"
                     : bytes.starts_with("\xFF\xFE")                          ? "UTF-16LE"
                     : bytes.starts_with("\xFE\xFF")                          ? "UTF-16BE"
                                                                              : nullptr;
  if (name == nullptr) return std::nullopt;
  return std::string("the input is ") + name +
         " (its byte order mark says so), which is not read; convert it first, e.g. iconv -f " +
         name + " -t UTF-8 ledger.csv > ledger-utf8.csv";
}

// Reads the header row from the first chunk, plans the columns, writes the
// output header and leaves the chunk holding the records behind it.
std::optional<BatchError> StartRun(ChunkReader& reader, Chunk& first, ByteSink& output,
                                   const BatchOptions& options, RunContext& run,
                                   BatchOutcome& outcome) {
  if (!reader.Next(first)) {
    if (reader.error()) return FromCsv(*reader.error());
    return BatchError{0, "the input is empty: it needs a header row"};
  }
  const std::string_view bytes = first.bytes;
  if (auto refused = RefuseWideText(bytes)) return BatchError{0, *refused};
  // The lines above the header pass through as they stand.
  std::size_t header_start = 0;
  for (std::size_t n = 0; n < options.skip_rows; ++n) {
    const std::size_t end = bytes.find('\n', header_start);
    if (end == std::string_view::npos) {
      return BatchError{0, "the input has fewer than " + std::to_string(options.skip_rows) +
                               " lines above a header (--skip-rows)"};
    }
    header_start = end + 1;
  }
  const int64 header_line = first.first_line + static_cast<int64>(options.skip_rows);
  const std::string_view rest = bytes.substr(header_start);
  if (rest.starts_with("\n") || rest.starts_with("\r\n")) {
    return BatchError{header_line, options.skip_rows == 0
                                       ? "the first line is empty: it must be the header row"
                                       : "the line below --skip-rows is empty: it must be the "
                                         "header row"};
  }
  char delimiter = options.delimiter;
  if (delimiter == '\0') {
    std::string_view line = rest.substr(0, rest.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    delimiter = ChooseDelimiter({&line, 1}, options.ledger.decimal, options.ledger.thousands);
    outcome.delimiter_found = true;
  }
  outcome.delimiter = delimiter;
  CsvParser parser(rest, delimiter, header_line);
  CsvRecord header;
  if (!parser.Next(header)) {
    if (parser.error()) return FromCsv(*parser.error());
    return BatchError{first.first_line, "no header row"};
  }

  std::vector<std::string> fields;
  std::string scratch;
  for (const CsvField& field : header.fields) fields.emplace_back(FieldValue(field, scratch));
  std::string why;
  const std::optional<std::vector<std::string>> names = DecodeNames(fields, options.encoding, why);
  if (!names) return BatchError{header.line, why};
  if (auto problem = PlanColumns(*names, options.columns, run.plan)) {
    return BatchError{header.line, *problem};
  }
  const auto& audit_columns =
      options.path == ConversionPath::kAuditExact ? kAuditDoubleColumns : kAuditColumns;
  if (IsAudit(options.path)) {
    for (const char* added : audit_columns) {
      if (std::find(names->begin(), names->end(), added) != names->end()) {
        return BatchError{header.line, std::string("the header already has a column \"") + added +
                                           "\", which the audit adds; rename it first"};
      }
    }
  }
  run.format.delimiter = delimiter;
  run.format.path = options.path;
  run.format.ledger = options.ledger;
  // Output lines end as the header's; a header alone without one gets LF.
  if (!header.line_end.empty()) run.format.line_end = std::string(header.line_end);

  std::string text;
  if (reader.byte_order_mark()) text.append(kByteOrderMark);
  text.append(bytes.substr(0, header_start));
  text.append(header.raw);
  for (const char* added : kAddedColumns) text.append(1, delimiter).append(added);
  if (IsAudit(options.path)) {
    for (const char* added : audit_columns) text.append(1, delimiter).append(added);
  }
  text.append(run.format.line_end);
  if (!output.Write(text)) return BatchError{0, "cannot write the output: " + output.error()};
  if (options.errors != nullptr) {
    std::string errors = "line";
    errors.append(1, delimiter).append("code").append(1, delimiter).append("message");
    errors.append(1, delimiter).append(header.raw).append(run.format.line_end);
    if (!options.errors->Write(errors)) {
      return BatchError{0, "cannot write the failed rows: " + options.errors->error()};
    }
  }

  first.bytes.EraseFront(header_start + parser.offset());
  first.first_line = parser.line();
  return std::nullopt;
}

void RunOnCallerThread(ChunkReader& reader, Job& first, RunContext& run, OrderedWriter& writer,
                       ConverterTotals& totals) {
  RowConverter rows(run.plan, run.format, run.cache, run.today);
  Job job = std::move(first);
  for (;;) {
    Convert(run, rows, job);
    if (!writer.Write(job)) break;
    writer.Merge(job);
    writer.Report(job);
    job.Reuse();
    if (!reader.Next(job.chunk)) break;
  }
  rows.TakeTotals(totals);
}

// Stages, so that no thread does more than a share of the serial work:
// the caller's thread reads the chunks, the converters convert them in any
// order, a writer thread writes them in input order and adds their
// summaries (small: the pairs' totals stay with the converters), and the
// caller reports progress and takes their buffers back. The writer is one
// thread, not positional writes of the converters: writes to one file pass
// the file's lock in the kernel one at a time whoever makes them, and a
// converter waiting there converts nothing.
//
// Memory stays bounded by bytes, whatever the threads: a chunk is read
// only while the jobs in flight and the spare ones hold less than
// max_bytes_in_flight (and are fewer than kChunksInFlightPerJob per
// thread), and a written job is kept as a spare only within that bound.
// Beyond it a run holds one more chunk and, per thread, the record it
// converts.
class Pipeline {
 public:
  Pipeline(RunContext& run, OrderedWriter& writer, const BatchOptions& options)
      : run_(run),
        writer_(writer),
        options_(options),
        limit_(std::size_t{kChunksInFlightPerJob} * options.jobs) {}

  // Converts the first chunk and every one the reader gives after it; the
  // converters' pair totals are added to totals.
  void Run(ChunkReader& reader, std::unique_ptr<Job> first, ConverterTotals& totals) {
    {
      // The threads are joined before the jobs they may touch are freed,
      // however Feed ends.
      const Threads threads(*this, options_.jobs);
      Feed(reader, std::move(first));
    }
    totals.Absorb(totals_);
  }

 private:
  // The converters and the writer, told to end and joined at
  // the end.
  class Threads {
   public:
    Threads(Pipeline& pipeline, unsigned converters) : pipeline_(pipeline) {
      threads_.emplace_back([this] { pipeline_.Write(); });
      for (unsigned i = 0; i < converters; ++i) {
        threads_.emplace_back([this] { pipeline_.Work(); });
      }
    }
    ~Threads() {
      pipeline_.Stop();
      for (std::thread& thread : threads_) thread.join();
    }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;

   private:
    Pipeline& pipeline_;
    std::vector<std::thread> threads_;
  };

  // Room for another chunk; one is always in flight while the input lasts.
  bool Room() const {
    const std::size_t jobs = in_flight_.size() + merged_.size();
    return jobs == 0 || (jobs < limit_ && held_ < options_.max_bytes_in_flight);
  }

  void Submit(std::unique_ptr<Job> job) {
    held_ += HeldBytes(*job);
    queue_.push_back(job.get());
    in_flight_.push_back(std::move(job));
    work_ready_.notify_one();
  }

  // The caller's part: chunks read while there is room, until the input
  // ends or the writer stops, and the merged ones reported and taken back.
  void Feed(ChunkReader& reader, std::unique_ptr<Job> first) {
    std::unique_lock<std::mutex> lock(mutex_);
    Submit(std::move(first));
    bool reading = true;
    for (;;) {
      room_.wait(lock, [this, reading] {
        return !merged_.empty() || writer_done_ || (reading && (write_failed_ || Room()));
      });
      if (!merged_.empty()) {
        TakeBack(lock);
        continue;
      }
      if (writer_done_) return;
      if (!reading || write_failed_) {
        reading = false;
        continue;
      }
      std::unique_ptr<Job> job;
      if (spare_.empty()) {
        job = std::make_unique<Job>();
      } else {
        job = std::move(spare_.back());
        spare_.pop_back();
        held_ -= HeldBytes(*job);
      }
      lock.unlock();
      reading = reader.Next(job->chunk);
      if (!reading) job.reset();
      lock.lock();
      if (reading) {
        Submit(std::move(job));
      } else {
        // The writer finishes what is in flight.
        reading_done_ = true;
        job_done_.notify_one();
      }
    }
  }

  // The merged jobs reported, in input order; each is then kept as a spare
  // within the bound, or freed.
  void TakeBack(std::unique_lock<std::mutex>& lock) {
    std::deque<std::unique_ptr<Job>> merged;
    merged.swap(merged_);
    lock.unlock();
    for (std::unique_ptr<Job>& job : merged) {
      writer_.Report(*job);
      job->Reuse();
    }
    lock.lock();
    for (std::unique_ptr<Job>& job : merged) {
      if (held_ < options_.max_bytes_in_flight) {
        spare_.push_back(std::move(job));
      } else {
        held_ -= HeldBytes(*job);
      }
    }
    lock.unlock();
    merged.clear();  // the jobs not kept, freed outside the lock
    lock.lock();
  }

  void Work() {
    RowConverter rows(run_.plan, run_.format, run_.cache, run_.today);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) break;
      Job* job = queue_.front();
      queue_.pop_front();
      const std::size_t before = HeldBytes(*job);
      // After a failure nothing more is written: what is queued stays as read.
      if (!write_failed_) {
        lock.unlock();
        Convert(run_, rows, *job);
        lock.lock();
      }
      held_ += HeldBytes(*job);
      held_ -= before;
      job->done = true;
      if (job == in_flight_.front().get()) job_done_.notify_one();
    }
    // Added while the other converters may still convert.
    lock.unlock();
    const std::lock_guard<std::mutex> totals_lock(totals_mutex_);
    rows.TakeTotals(totals_);
  }

  // The writer's part: the oldest job once it is converted, written and
  // added to the summary, until the input has ended and everything is
  // written, or a job stops the run.
  void Write() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      job_done_.wait(lock, [this] {
        return stopping_ || (!in_flight_.empty() && in_flight_.front()->done) ||
               (reading_done_ && in_flight_.empty());
      });
      if (stopping_ || in_flight_.empty()) break;
      Job& job = *in_flight_.front();
      lock.unlock();
      const bool written = writer_.Write(job);
      if (written) writer_.Merge(job);
      lock.lock();
      if (!written) {
        write_failed_ = true;
        break;
      }
      merged_.push_back(std::move(in_flight_.front()));
      in_flight_.pop_front();
      room_.notify_one();
    }
    writer_done_ = true;
    room_.notify_one();
  }

  void Stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    job_done_.notify_all();
  }

  RunContext& run_;
  OrderedWriter& writer_;
  const BatchOptions& options_;
  const std::size_t limit_;

  std::mutex mutex_;
  std::condition_variable work_ready_;  // for the converters
  std::condition_variable job_done_;    // for the writer
  std::condition_variable room_;        // for the caller
  // Jobs read and not yet written, oldest first; those no converter has
  // taken yet, in the same order; those written and not yet reported.
  std::deque<std::unique_ptr<Job>> in_flight_;
  std::deque<Job*> queue_;
  std::deque<std::unique_ptr<Job>> merged_;
  // Reported jobs, to be used again.
  std::vector<std::unique_ptr<Job>> spare_;
  // What all those jobs hold.
  std::size_t held_ = 0;
  // The totals of the converters that have ended.
  std::mutex totals_mutex_;
  ConverterTotals totals_;
  bool reading_done_ = false;
  bool write_failed_ = false;  // a job stopped the run: nothing more is read or written
  bool writer_done_ = false;
  bool stopping_ = false;  // the threads are told to end
};

}  // namespace

std::string Describe(const BatchError& error) {
  if (error.line == 0) return error.message;
  return "line " + std::to_string(error.line) + ": " + error.message;
}

bool IsUsableDelimiter(char delimiter) {
  return delimiter != '\0' && std::strchr("\"\r\n0123456789.+-eE", delimiter) == nullptr;
}

namespace {

// Where the last `count` records of the text begin (empty lines are no
// records); npos when it has no more records than `before` and count.
std::size_t FooterStart(std::string_view text, std::size_t before, std::size_t count) {
  std::vector<std::size_t> starts;
  bool quoted = false;
  bool at_start = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (at_start && c != '\n' && c != '\r') {
      starts.push_back(i);
      at_start = false;
    }
    if (c == '"') quoted = !quoted;
    if (c == '\n' && !quoted) at_start = true;
  }
  if (starts.size() <= before + count) return std::string_view::npos;
  return starts[starts.size() - count];
}

// The records of the footer with the added columns empty.
bool WriteFooter(std::string_view footer, const RunContext& run, char delimiter, ByteSink& output) {
  CsvParser parser(footer, delimiter, 1);
  CsvRecord record;
  std::string text;
  const std::size_t added = std::size(kAddedColumns) + (IsAudit(run.format.path) ? 3 : 0);
  while (parser.Next(record)) {
    if (record.fields.empty()) {
      text.append(record.line_end);
      continue;
    }
    text.append(record.raw);
    if (record.fields.size() < run.plan.width) {
      text.append(run.plan.width - record.fields.size(), delimiter);
    }
    text.append(added, delimiter);
    text.append(run.format.line_end);
  }
  return output.Write(text);
}

void RunRecords(ByteSource& input, ByteSink& output, const BatchOptions& options, RunContext& run,
                BatchOutcome& outcome) {
  ChunkReader reader(input, options.chunk_bytes, options.max_record_bytes);
  auto first = std::make_unique<Job>();
  if (auto error = StartRun(reader, first->chunk, output, options, run, outcome)) {
    outcome.error = std::move(error);
    return;
  }
  OrderedWriter writer(output, options, outcome);
  ConverterTotals totals;
  if (options.jobs <= 1) {
    RunOnCallerThread(reader, *first, run, writer, totals);
  } else {
    Pipeline(run, writer, options).Run(reader, std::move(first), totals);
  }
  // A read error ends the chunks early; the rows before it are written.
  if (!outcome.error && reader.error()) outcome.error = FromCsv(*reader.error());
  // The converters may have converted chunks beyond an error.
  if (!outcome.error) totals.MoveInto(outcome.summary);
}

}  // namespace

BatchOutcome RunBatch(ByteSource& input, ByteSink& output, const BatchOptions& options) {
  BatchOutcome outcome;
  if (options.delimiter != '\0' && !IsUsableDelimiter(options.delimiter)) {
    outcome.error =
        BatchError{0, "the delimiter cannot be a quote, a line break or a character of a number"};
    return outcome;
  }
  RunContext run(options.steering_file);
  run.today = ResolveToday();
  run.keep_errors = options.errors != nullptr;
  if (options.skip_footer == 0) {
    RunRecords(input, output, options, run, outcome);
  } else {
    // The records at the end are known only at the end: the ledger is
    // read whole, and its footer set aside.
    std::string all;
    char piece[1 << 16];
    for (;;) {
      const std::ptrdiff_t n = input.Read(piece, sizeof piece);
      if (n < 0) {
        outcome.error = BatchError{0, "cannot read the input: " + input.error()};
        return outcome;
      }
      if (n == 0) break;
      all.append(piece, static_cast<std::size_t>(n));
    }
    const std::size_t cut = FooterStart(all, options.skip_rows + 1, options.skip_footer);
    if (cut == std::string_view::npos) {
      outcome.error = BatchError{0, "the input has no more records below its header than the " +
                                        std::to_string(options.skip_footer) + " of --skip-footer"};
      return outcome;
    }
    const std::string footer = all.substr(cut);
    all.resize(cut);
    StringSource body(std::move(all));
    RunRecords(body, output, options, run, outcome);
    if (!outcome.error && !WriteFooter(footer, run, outcome.delimiter, output)) {
      outcome.error = BatchError{0, "cannot write the output: " + output.error()};
    }
  }
  if (!outcome.error) {
    SettleTotals(outcome.summary, options.ledger.rounding, options.jobs);
    // Appended piece by piece: one chained expression of temporaries draws a
    // false -Wrestrict from g++ 12.
    const char d = outcome.delimiter;
    std::string& how = outcome.summary.how;
    how = "delimiter ";
    if (d == '\t') {
      how += "tab";
    } else {
      how += '\'';
      how += d;
      how += '\'';
    }
    if (outcome.delimiter_found) how += " (found from the header)";
    how += ", engine ";
    how += IsExactFirst(options.path) ? "exact" : "double";
    how += ", rounding ";
    how += options.ledger.rounding == exact::Rounding::kBgPayments ? "bg-payments" : "half-away";
  }
  return outcome;
}

}  // namespace batch
