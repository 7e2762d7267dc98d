/*
 * Keeps a bounded list of ledger conversions and runs each one from a received file to an output
 * file and an errors file. BatchJobs registers a job under its mutex and hands out shared
 * pointers, so a job can be polled while RunJob works on it. Progress passes through the job's
 * atomics without that mutex. The plain result fields are filled first and the final state is
 * stored last, so a reader must see that state before touching them.
 */
#include "serve/batch_jobs.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "batch/byte_stream.h"
#include "batch/summary_report.h"

namespace serve {
namespace {

constexpr std::size_t kIdLength = 32;

const char* StateName(int state) {
  switch (state) {
    case BatchJob::kReceiving:
      return "receiving";
    case BatchJob::kConverting:
      return "converting";
    case BatchJob::kDone:
      return "done";
    default:
      return "failed";
  }
}

// Sixteen random hex digits, then the counter zero-padded to sixteen: counter 1 ends in
// 0000000000000001. The result passes IsJobId, and the counter alone keeps ids made by one
// BatchJobs apart.
std::string NewId(std::uint64_t counter) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char text[kIdLength + 1];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long long>(counter));
  return text;
}

}  // namespace

bool IsJobId(const std::string& id) {
  return id.size() == kIdLength && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Each counter is loaded on its own, so values read during a run may stem from slightly different
// moments.
std::string BatchJob::ProgressJson() const {
  return std::string("{\"state\": \"") + StateName(state.load()) +
         "\", \"received\": " + std::to_string(received.load()) +
         ", \"expected\": " + std::to_string(expected.load()) +
         ", \"rows\": " + std::to_string(rows.load()) +
         ", \"converted_bytes\": " + std::to_string(done.load()) + "}\n";
}

void RunJob(BatchJob& job, UnnamedFile& input, batch::BatchOptions options) {
  auto fail = [&job](std::string why) {
    job.failure = std::move(why);
    job.state = BatchJob::kFailed;
  };
  job.state = BatchJob::kConverting;
  auto output = std::make_shared<UnnamedFile>();
  if (output->file() == nullptr) return fail(output->error());
  auto errors = std::make_shared<UnnamedFile>();
  if (errors->file() == nullptr) return fail(errors->error());
  // The ledger was just written through this same stream; C requires a flush or a reposition
  // before reading it, and reading must start at byte 0.
  if (std::fflush(input.file()) != 0 || std::fseek(input.file(), 0, SEEK_SET) != 0) {
    return fail("cannot read back the received ledger");
  }
  options.progress = [&job](std::uint64_t rows, std::uint64_t bytes) {
    job.rows = rows;
    job.done = bytes;
  };
  batch::FileSource source(input.file());
  batch::FileSink sink(output->file());
  batch::FileSink errors_sink(errors->file());
  options.errors = &errors_sink;
  const batch::BatchOutcome outcome = batch::RunBatch(source, sink, options);
  if (outcome.error) return fail(batch::Describe(*outcome.error));
  for (const auto& file : {output, errors}) {
    // The flush brings out buffered bytes that may still fail to be written; ferror also catches a
    // write that failed earlier in the run.
    if (std::fflush(file->file()) != 0 || std::ferror(file->file())) {
      return fail("cannot write the converted ledger to a temporary file");
    }
  }
  job.summary_json = batch::SummaryJson(outcome.summary);
  job.rows_read = outcome.summary.rows_read;
  job.rows_converted = outcome.summary.rows_converted;
  job.output = std::move(output);
  job.errors = std::move(errors);
  job.state = BatchJob::kDone;
}

std::shared_ptr<BatchJob> BatchJobs::Start(const std::string& id) {
  std::lock_guard lock(mutex_);
  if (!id.empty() && !IsJobId(id)) return nullptr;
  const std::string name = id.empty() ? NewId(++counter_) : id;
  for (const auto& job : jobs_) {
    if (job->id == name) return nullptr;
  }
  auto job = std::make_shared<BatchJob>();
  job->id = name;
  jobs_.push_back(job);
  // Drop the oldest finished runs; a run in progress stays.
  for (auto it = jobs_.begin(); jobs_.size() > kKept && it != jobs_.end();) {
    // With 17 jobs and the oldest still converting, the next finished one goes instead. If none
    // has finished, the list stays above kKept. Erasing drops only the list's reference, so a
    // holder of the job keeps its files.
    const int state = (*it)->state.load();
    if (state == BatchJob::kDone || state == BatchJob::kFailed) {
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
  return job;
}

std::shared_ptr<BatchJob> BatchJobs::Find(const std::string& id) const {
  std::lock_guard lock(mutex_);
  for (const auto& job : jobs_) {
    if (job->id == id) return job;
  }
  return nullptr;
}

}  // namespace serve
