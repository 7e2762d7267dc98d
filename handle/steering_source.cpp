/*
 * Hands out shared snapshots of one steering-data file. Current stats the path and either returns
 * the stored generation or puts a new one in its place, and Find then answers for a booking date
 * from that generation's cache. Threads still holding a replaced generation keep it alive through
 * their shared_ptr.
 */
#include "handle/steering_source.h"

#include <cstring>

#include "rdmirva/return_codes.h"
#include "rdmirva/service.h"

namespace handle {

Generation::Generation(const std::string& path, const ProjectName& project,
                       const FileIdentity* identity, std::int64_t read_start_ns)
    : identity_(identity != nullptr ? *identity : FileIdentity{}),
      trusted_(identity != nullptr && tarvinel::TrustedSince(*identity, read_start_ns)),
      dates_(path, SystemTime, project) {}

DateEntry Generation::Find(const DateKey& key) {
  const tarvinel::DateData date = dates_.Find(key);
  DateEntry entry{date.code, date.phase, date.data, nullptr};
  if (date.data == nullptr) return entry;
  const std::lock_guard<std::mutex> lock(mutex_);
  // The key is the data pointer, so dates sharing one table share one ExactRates. The unique_ptr
  // keeps the address given out in entry.exact stable when the map rehashes.
  std::unique_ptr<exact::ExactRates>& rates = exact_[date.data];
  if (!rates) rates = std::make_unique<exact::ExactRates>(date.data->block);
  entry.exact = rates.get();
  return entry;
}

SteeringSource::SteeringSource(std::string path, const ProjectName& project, NanosecondClock clock)
    : path_(std::move(path)), clock_(clock) {
  std::memcpy(project_, project, sizeof project_);
}

std::shared_ptr<Generation> SteeringSource::Current() {
  // The moment before the stat: a file written after it has a later time.
  const std::int64_t now = clock_();
  FileIdentity identity;
  const bool present = tarvinel::StatIdentity(path_.c_str(), identity);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (current_ == nullptr || !current_->trusted() || !(current_->identity() == identity)) {
    current_ = std::make_shared<Generation>(path_, project_, present ? &identity : nullptr, now);
  }
  return current_;
}

}  // namespace handle
