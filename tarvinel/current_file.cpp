#include "tarvinel/current_file.h"

#include <cstring>

#include "rdmirva/return_codes.h"
#include "rdmirva/service.h"

namespace tarvinel {
namespace {

// Never destroyed: threads may still call while the process exits.
CurrentFile& Shared() {
  static CurrentFile* const shared = new CurrentFile;
  return *shared;
}

// A thread's view: the read it converts on, of which generation, and the
// data of its last date.
struct ThreadView {
  std::shared_ptr<DateCache> read;
  std::uint64_t generation = 0;  // 0: no view yet
  DateKey key = {};
  DateData data;
  bool has_data = false;
};
thread_local ThreadView view;

}  // namespace

std::shared_ptr<DateCache> CurrentFile::Adopt(const DateKey& key, std::uint64_t& generation) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (current_ == nullptr || std::memcmp(key, last_key_, sizeof last_key_) != 0) return nullptr;
  generation = generation_.load(std::memory_order_relaxed);
  return current_;
}

std::shared_ptr<DateCache> CurrentFile::Refresh(const char* path, const FileIdentity* seen,
                                                const DateKey& key, int16& rc,
                                                std::uint64_t& generation) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(last_key_, key, sizeof last_key_);
  if (current_ != nullptr && seen != nullptr && current_->path() == path &&
      current_->StillCurrent(*seen)) {
    generation = generation_.load(std::memory_order_relaxed);
    return current_;
  }
  // Read under the lock, so that each file is read once however many
  // threads find it changed; threads whose view still stands go on
  // meanwhile, as the generation moves only once the read is done.
  auto read = std::make_shared<DateCache>(path);
  rc = read->read_code();
  if (rc != Rc0000) read.reset();
  current_ = read;
  generation = generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
  return read;
}

int16 FindForCall(const DateKey& key, DateData& data) {
  ThreadView& mine = view;
  CurrentFile& shared = Shared();
  const std::uint64_t generation = shared.generation();
  const bool view_current = mine.read != nullptr && mine.generation == generation;
  if (view_current && mine.has_data && std::memcmp(mine.key, key, sizeof key) == 0) {
    data = mine.data;
    return Rc0000;
  }
  mine.has_data = false;

  // A view behind the current read takes it as it is for the last date.
  bool usable = false;
  if (!view_current) {
    std::shared_ptr<DateCache> adopted = shared.Adopt(key, mine.generation);
    usable = adopted != nullptr;
    if (usable) mine.read = std::move(adopted);
  }
  if (!usable) {
    // One look at the file: is it still the one read?
    const char* path = SteeringFileFromEnvironment();
    FileIdentity now;
    const bool seen = StatIdentity(path, now);
    usable = view_current && seen && mine.read->path() == path && mine.read->StillCurrent(now);
    if (!usable) {
      int16 rc = Rc0000;
      mine.read = shared.Refresh(path, seen ? &now : nullptr, key, rc, mine.generation);
      if (mine.read == nullptr) {
        mine.generation = 0;
        return rc;
      }
    }
  }
  const DateData found = mine.read->Find(key);
  if (found.code != Rc0000) return found.code;
  std::memcpy(mine.key, key, sizeof key);
  mine.data = found;
  mine.has_data = true;
  data = found;
  return Rc0000;
}

}  // namespace tarvinel
