// The batch runs of the service: a ledger received into an unnamed file,
// converted into another, its summary kept, and the run's progress for the
// page to show. The last few runs stay for their downloads.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "batch/batch_run.h"
#include "serve/unnamed_file.h"

namespace serve {

struct BatchJob {
  enum State { kReceiving, kConverting, kDone, kFailed };

  std::string id;
  std::atomic<int> state{kReceiving};
  std::atomic<std::uint64_t> received{0};  // bytes of the ledger received
  std::atomic<std::uint64_t> expected{0};  // its length, 0 when not announced
  std::atomic<std::uint64_t> rows{0};      // rows converted and written
  std::atomic<std::uint64_t> done{0};      // input bytes converted
  // Set before the state becomes kDone or kFailed, then only read.
  std::shared_ptr<UnnamedFile> output;
  std::shared_ptr<UnnamedFile> errors;  // the failed rows, as --errors writes them
  std::string summary_json;
  std::uint64_t rows_read = 0, rows_converted = 0;
  std::string failure;  // why the run could not go on

  // {"state": "converting", "received": ..., "expected": ..., "rows": ...,
  //  "converted_bytes": ...}
  std::string ProgressJson() const;
};

// Converts the received input into job.output; on return the state is
// kDone or kFailed (with failure).
void RunJob(BatchJob& job, UnnamedFile& input, batch::BatchOptions options);

class BatchJobs {
 public:
  static constexpr std::size_t kKept = 16;

  // A new job under `id` (32 lower-case hex digits) or, when id is empty,
  // under one of its own; nullptr when the id is malformed or taken. The
  // oldest finished job beyond kKept is dropped.
  std::shared_ptr<BatchJob> Start(const std::string& id);
  std::shared_ptr<BatchJob> Find(const std::string& id) const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<BatchJob>> jobs_;
  std::uint64_t counter_ = 0;
};

bool IsJobId(const std::string& id);

}  // namespace serve
