#include "handle/steering_source.h"

#include <cstring>

#include "rdmirva/return_codes.h"

namespace handle {
namespace {

std::uint64_t PackedKey(const DateKey& key) {
  static_assert(sizeof(tDate) == sizeof(std::uint64_t));
  std::uint64_t packed;
  std::memcpy(&packed, key, sizeof packed);
  return packed;
}

// What the conversions read of a loaded block: the count of searched
// entries and the table itself.
std::string RateTableBytes(const tMVEB& block) {
  std::string bytes(sizeof block.Ind_letzter_Eintr + sizeof block.Kurs_Tab, '\0');
  std::memcpy(bytes.data(), &block.Ind_letzter_Eintr, sizeof block.Ind_letzter_Eintr);
  std::memcpy(bytes.data() + sizeof block.Ind_letzter_Eintr, block.Kurs_Tab, sizeof block.Kurs_Tab);
  return bytes;
}

}  // namespace

Generation::Generation(const std::string& path, const ProjectName& project,
                       const FileIdentity& identity, std::int64_t read_start_ns)
    : path_(path),
      project_(project),
      identity_(identity),
      trusted_(TrustedSince(identity, read_start_ns)) {}

DateEntry Generation::Find(const DateKey& key) {
  const std::uint64_t packed = PackedKey(key);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (const auto it = dates_.find(packed); it != dates_.end()) return it->second;
  auto loaded = std::make_unique<Tables>();
  DateEntry entry;
  entry.code = LoadDate(path_, project_, key, loaded->data);
  if (entry.code == Rc0000) {
    entry.phase = loaded->data.phase;
    auto [table, inserted] = tables_.try_emplace(RateTableBytes(loaded->data.block));
    if (inserted) {
      loaded->exact = exact::ExactRates(loaded->data.block);
      table->second = std::move(loaded);
    }
    entry.data = &table->second->data;
    entry.exact = &table->second->exact;
  }
  if (dates_.size() < kMaxKeptDates) dates_.emplace(packed, entry);
  return entry;
}

SteeringSource::SteeringSource(std::string path, const ProjectName& project)
    : path_(std::move(path)) {
  std::memcpy(project_, project, sizeof project_);
}

std::shared_ptr<Generation> SteeringSource::Current() {
  // The moment before the stat: a file written after it has a later time.
  const std::int64_t now = RealTimeNs();
  const FileIdentity identity = IdentityOf(path_);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (current_ == nullptr || !current_->trusted() || !(current_->identity() == identity)) {
    current_ = std::make_shared<Generation>(path_, project_, identity, now);
  }
  return current_;
}

}  // namespace handle
