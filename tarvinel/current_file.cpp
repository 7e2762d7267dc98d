#include "tarvinel/current_file.h"

#include <cstring>

#include "rdmirva/return_codes.h"
#include "rdmirva/service.h"
#include "tarvinel/call.h"
#include "tarvinel/conversion.h"
#include "tarvinel/rate_view.h"

namespace tarvinel {
namespace {

// Constant-initialised and never destroyed: threads may still call while
// the process exits.
template <typename T>
union NoDestructor {
  constexpr NoDestructor() : value() {}
  ~NoDestructor() {}
  T value;
};
constinit NoDestructor<CurrentFile> shared_file;

// Two code keys side by side; no pair of codes gives this.
constexpr std::uint64_t kNoPair = ~std::uint64_t{0};

// The codes are cut to three characters.
std::uint64_t PairKey(const char* ISO_in, const char* ISO_out) {
  return CutCodeKey(ISO_in) | std::uint64_t{CutCodeKey(ISO_out)} << 32;
}

// A thread's view: the data of its last date and the generation of the
// read they come from. Trivial, so that the call for that date reads it
// without a guard.
struct ThreadView {
  std::uint64_t generation = 0;  // 0: no view yet
  std::uint64_t key = 0;
  DateData data;
  bool has_data = false;
  // The last pair of codes converted on data, classified: a ledger converts
  // many amounts of one pair in a row.
  std::uint64_t pair_key = kNoPair;
  PairRates pair;
};
// Initial-exec: read at a fixed offset from the thread pointer, with no
// call the compiler must save registers around on every conversion. The
// view is small enough for the static TLS room a loader keeps for
// libraries opened later.
[[gnu::tls_model("initial-exec")]] constinit thread_local ThreadView view;

// The read the view's data belong to, kept alive while the thread uses it.
thread_local std::shared_ptr<DateCache> view_read;

// The data of key when the thread's last date is not it, or the read moved.
int16 FindForView(const DateKey& key, std::uint64_t generation, ThreadView& mine) {
  CurrentFile& shared = shared_file.value;
  std::shared_ptr<DateCache>& read = view_read;
  mine.has_data = false;
  const bool view_current = read != nullptr && mine.generation == generation;
  // A view behind the current read takes it as it is for the last date.
  bool usable = false;
  if (!view_current) {
    std::shared_ptr<DateCache> adopted = shared.Adopt(key, mine.generation);
    usable = adopted != nullptr;
    if (usable) read = std::move(adopted);
  }
  if (!usable) {
    // One look at the file: is it still the one read?
    const char* path = SteeringFileFromEnvironment();
    FileIdentity now;
    const bool seen = StatIdentity(path, now);
    usable = view_current && seen && read->path() == path && read->StillCurrent(now);
    if (!usable) {
      int16 rc = Rc0000;
      read = shared.Refresh(path, seen ? &now : nullptr, key, rc, mine.generation);
      if (read == nullptr) {
        mine.generation = 0;
        return rc;
      }
    }
  }
  const DateData found = read->Find(key);
  if (found.code != Rc0000) return found.code;
  mine.key = PackDateKey(key);
  mine.data = found;
  mine.has_data = true;
  mine.pair_key = kNoPair;
  return Rc0000;
}

// Find out of the line of the call for the thread's last date, and the
// one place a failing lock or allocation becomes a memory fault: no
// exception may cross into the host.
[[gnu::noinline]] int16 FindSlowly(std::uint64_t packed, std::uint64_t generation,
                                   ThreadView& mine) noexcept {
  DateKey key;
  std::memcpy(key, &packed, sizeof packed);
  key[sizeof packed] = '\0';
  try {
    return FindForView(key, generation, mine);
  } catch (...) {
    mine.has_data = false;
    return Rc01_SpeicherFehler;
  }
}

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

namespace {

// The call on a pair that is not the view's last: classified and kept.
// Takes no more arguments than the call, so that the call may end in it.
[[gnu::noinline]] int16 ConvertOnNewPair(const char* ISO_in, double dAmount, const char* ISO_out,
                                         char* amount_out, double drate1, double drate2,
                                         char* phase, char* round_diff) {
  ThreadView& mine = view;
  mine.pair = ClassifyPair(mine.data.data->rates, ISO_in, ISO_out);
  mine.pair_key = PairKey(ISO_in, ISO_out);
  return FinishCall(mine.data.phase, mine.pair, dAmount, drate1, drate2, amount_out, phase,
                    round_diff);
}

// The rest of the call once the view holds the date's data. The uncommon
// cases leave the line, so that the common one ends in the conversion
// without a frame.
inline int16 ConvertOnView(const char* ISO_in, double dAmount, const char* ISO_out,
                           char* amount_out, double drate1, double drate2, char* phase,
                           char* round_diff) {
  const ThreadView& mine = view;
  if (PairKey(ISO_in, ISO_out) != mine.pair_key) [[unlikely]] {
    return ConvertOnNewPair(ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, phase,
                            round_diff);
  }
  return FinishCall(mine.data.phase, mine.pair, dAmount, drate1, drate2, amount_out, phase,
                    round_diff);
}

// The call when the view does not hold the date's data.
[[gnu::noinline]] int16 ConvertAfterFind(std::uint64_t key, const char* ISO_in, double dAmount,
                                         const char* ISO_out, char* amount_out, double drate1,
                                         double drate2, char* phase, char* round_diff) {
  const int16 rc = FindSlowly(key, shared_file.value.generation(), view);
  if (rc != Rc0000) return rc;
  return ConvertOnView(ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, phase, round_diff);
}

}  // namespace

int16 ConvertForCall(std::uint64_t key, const char* ISO_in, double dAmount, const char* ISO_out,
                     char* amount_out, double drate1, double drate2, char* phase,
                     char* round_diff) {
  const ThreadView& mine = view;
  const std::uint64_t generation = shared_file.value.generation();
  if (!mine.has_data || mine.generation != generation || mine.key != key) [[unlikely]] {
    return ConvertAfterFind(key, ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, phase,
                            round_diff);
  }
  return ConvertOnView(ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, phase, round_diff);
}

}  // namespace tarvinel
