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

  void Reuse() {
    chunk.bytes.clear();
    result.output.clear();
    result.summary = Summary{};
    result.error.reset();
    done = false;
  }
};

// The memory a job holds: its buffers, which it keeps from chunk to chunk.
std::size_t HeldBytes(const Job& job) {
  return job.chunk.bytes.capacity() + job.result.output.capacity();
}

void Convert(RunContext& run, RowConverter& rows, Job& job) {
  ConvertChunk(job.chunk.bytes, job.chunk.first_line, run.plan.width, run.format.delimiter, rows,
               job.result);
}

// Converter threads taking jobs in the order they come.
class WorkerPool {
 public:
  WorkerPool(RunContext& run, unsigned threads) : run_(run) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~WorkerPool() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  void Submit(Job& job) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(&job);
      bytes_ += HeldBytes(job);
    }
    work_ready_.notify_one();
  }

  void WaitFor(const Job& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_done_.wait(lock, [&job] { return job.done; });
  }

  // The job is written and leaves the pool.
  void Release(const Job& job) {
    const std::lock_guard<std::mutex> lock(mutex_);
    bytes_ -= HeldBytes(job);
  }

  // What the jobs submitted and not yet released hold.
  std::size_t bytes() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }

 private:
  void Work() {
    RowConverter rows(run_.plan, run_.format, run_.cache, run_.today);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Queued jobs are finished even when stopping: their owner waits.
      if (queue_.empty()) return;
      Job* job = queue_.front();
      queue_.pop_front();
      const std::size_t before = HeldBytes(*job);
      lock.unlock();
      Convert(run_, rows, *job);
      lock.lock();
      bytes_ += HeldBytes(*job);
      bytes_ -= before;
      job->done = true;
      job_done_.notify_all();
    }
  }

  RunContext& run_;
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<Job*> queue_;
  std::size_t bytes_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Writes finished jobs in input order and keeps the summary.
class OrderedWriter {
 public:
  OrderedWriter(ByteSink& output, const BatchOptions& options, BatchOutcome& outcome)
      : output_(output), options_(options), outcome_(outcome) {}

  // False when the run stops at this job.
  bool Write(const Job& job) {
    if (job.result.error) {
      outcome_.error = FromCsv(*job.result.error);
      return false;
    }
    if (!output_.Write(job.result.output)) {
      outcome_.error = BatchError{0, "cannot write the output: " + output_.error()};
      return false;
    }
    outcome_.summary.Merge(job.result.summary);
    if (options_.progress) options_.progress(outcome_.summary.rows_read, job.chunk.end_offset);
    return true;
  }

 private:
  ByteSink& output_;
  const BatchOptions& options_;
  BatchOutcome& outcome_;
};

// Reads the header row from the first chunk, plans the columns, writes the
// output header and leaves the chunk holding the records behind it.
std::optional<BatchError> StartRun(ChunkReader& reader, Chunk& first, ByteSink& output,
                                   const BatchOptions& options, RunContext& run) {
  if (!reader.Next(first)) {
    if (reader.error()) return FromCsv(*reader.error());
    return BatchError{0, "the input is empty: it needs a header row"};
  }
  const std::string_view bytes = first.bytes;
  if (bytes.starts_with("\n") || bytes.starts_with("\r\n")) {
    return BatchError{first.first_line, "the first line is empty: it must be the header row"};
  }
  CsvParser parser(bytes, options.delimiter, first.first_line);
  CsvRecord header;
  if (!parser.Next(header)) {
    if (parser.error()) return FromCsv(*parser.error());
    return BatchError{first.first_line, "no header row"};
  }

  std::vector<std::string> names;
  std::string scratch;
  for (const CsvField& field : header.fields) names.emplace_back(FieldValue(field, scratch));
  if (auto problem = PlanColumns(names, options.columns, run.plan)) {
    return BatchError{header.line, *problem};
  }
  if (options.path == ConversionPath::kAudit) {
    for (const char* added : kAuditColumns) {
      if (std::find(names.begin(), names.end(), added) != names.end()) {
        return BatchError{header.line, std::string("the header already has a column \"") + added +
                                           "\", which the audit adds; rename it first"};
      }
    }
  }
  run.format.delimiter = options.delimiter;
  run.format.path = options.path;
  // Output lines end as the header's; a header alone without one gets LF.
  if (!header.line_end.empty()) run.format.line_end = std::string(header.line_end);

  std::string text;
  if (reader.byte_order_mark()) text.append(kByteOrderMark);
  text.append(header.raw);
  for (const char* added : kAddedColumns) text.append(1, options.delimiter).append(added);
  if (options.path == ConversionPath::kAudit) {
    for (const char* added : kAuditColumns) text.append(1, options.delimiter).append(added);
  }
  text.append(run.format.line_end);
  if (!output.Write(text)) return BatchError{0, "cannot write the output: " + output.error()};

  first.bytes.erase(0, parser.offset());
  first.first_line = parser.line();
  return std::nullopt;
}

void RunOnCallerThread(ChunkReader& reader, Job& first, RunContext& run, OrderedWriter& writer) {
  RowConverter rows(run.plan, run.format, run.cache, run.today);
  Job job = std::move(first);
  for (;;) {
    Convert(run, rows, job);
    if (!writer.Write(job)) return;
    job.Reuse();
    if (!reader.Next(job.chunk)) return;
  }
}

// Memory stays bounded by bytes, whatever the threads: a chunk is read
// only while the jobs in flight and the spare ones hold less than
// max_bytes_in_flight (and are fewer than kChunksInFlightPerJob per
// thread), and a written job is kept as a spare only within that bound.
// Beyond it a run holds one more chunk and, per thread, the record it
// converts.
void RunOnWorkers(ChunkReader& reader, std::unique_ptr<Job> first, RunContext& run,
                  OrderedWriter& writer, unsigned jobs, std::size_t max_bytes_in_flight) {
  // Jobs read and not yet written, oldest first. The pool goes first: its
  // destructor finishes the jobs it still holds before they are freed.
  std::deque<std::unique_ptr<Job>> in_flight;
  // Written jobs, to be used again; with the ones in flight never more than the limit.
  std::vector<std::unique_ptr<Job>> spare;
  std::size_t spare_bytes = 0;
  WorkerPool pool(run, jobs);
  const std::size_t limit = std::size_t{kChunksInFlightPerJob} * jobs;
  bool reading = true;
  auto submit = [&](std::unique_ptr<Job> job) {
    pool.Submit(*job);
    in_flight.push_back(std::move(job));
  };
  // Room for another chunk; one is always in flight while the input lasts.
  auto room = [&] {
    return in_flight.empty() ||
           (in_flight.size() < limit && pool.bytes() + spare_bytes < max_bytes_in_flight);
  };
  submit(std::move(first));
  for (;;) {
    while (reading && room()) {
      std::unique_ptr<Job> job;
      if (spare.empty()) {
        job = std::make_unique<Job>();
      } else {
        job = std::move(spare.back());
        spare.pop_back();
        spare_bytes -= HeldBytes(*job);
      }
      reading = reader.Next(job->chunk);
      if (reading) submit(std::move(job));
    }
    if (in_flight.empty()) return;
    pool.WaitFor(*in_flight.front());
    if (!writer.Write(*in_flight.front())) return;
    std::unique_ptr<Job> written = std::move(in_flight.front());
    in_flight.pop_front();
    pool.Release(*written);
    written->Reuse();
    if (pool.bytes() + spare_bytes + HeldBytes(*written) < max_bytes_in_flight) {
      spare_bytes += HeldBytes(*written);
      spare.push_back(std::move(written));
    }
  }
}

}  // namespace

std::string Describe(const BatchError& error) {
  if (error.line == 0) return error.message;
  return "line " + std::to_string(error.line) + ": " + error.message;
}

bool IsUsableDelimiter(char delimiter) {
  return delimiter != '\0' && std::strchr("\"\r\n0123456789.+-eE", delimiter) == nullptr;
}

BatchOutcome RunBatch(ByteSource& input, ByteSink& output, const BatchOptions& options) {
  BatchOutcome outcome;
  if (!IsUsableDelimiter(options.delimiter)) {
    outcome.error =
        BatchError{0, "the delimiter cannot be a quote, a line break or a character of a number"};
    return outcome;
  }
  RunContext run(options.steering_file);
  run.today = ResolveToday();
  ChunkReader reader(input, options.chunk_bytes, options.max_record_bytes);
  auto first = std::make_unique<Job>();
  if (auto error = StartRun(reader, first->chunk, output, options, run)) {
    outcome.error = std::move(error);
    return outcome;
  }

  OrderedWriter writer(output, options, outcome);
  if (options.jobs <= 1) {
    RunOnCallerThread(reader, *first, run, writer);
  } else {
    RunOnWorkers(reader, std::move(first), run, writer, options.jobs, options.max_bytes_in_flight);
  }
  // A read error ends the chunks early; the rows before it are written.
  if (!outcome.error && reader.error()) outcome.error = FromCsv(*reader.error());
  return outcome;
}

}  // namespace batch
