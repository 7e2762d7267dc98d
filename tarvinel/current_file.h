// The steering data TARVINEL converts with: a DateCache of the file
// MIRVA_STEUDAT names, replaced when that file changes, and each thread's
// view of it, so that a call for the date of the thread's last call makes
// no system call and takes no lock, and a call for another date costs one
// stat of the file while it stays the same.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "rdmirva/types.h"
#include "tarvinel/date_cache.h"
#include "tarvinel/date_key.h"
#include "tarvinel/file_identity.h"

namespace tarvinel {

// The read of the file last loaded, shared by every thread. A new read
// replaces it (and moves the generation) when the file a call names has
// another identity than the one read, or the read cannot be trusted (see
// DateCache::StillCurrent); a failed read leaves none, so that the next
// call reads again.
class CurrentFile {
 public:
  constexpr CurrentFile() = default;

  // The read for the file at path, whose identity `seen` is (null when stat
  // failed): the current read when it still stands for that file, else a
  // new read of it, made once however many threads ask. On a failed read,
  // returns null with its code in rc. generation receives the generation
  // of the read returned.
  // key is the date the call asks for; it becomes the last date.
  std::shared_ptr<DateCache> Refresh(const char* path, const FileIdentity* seen, const DateKey& key,
                                     int16& rc, std::uint64_t& generation);

  // The current read when key is the last date asked for through Refresh
  // or Adopt: a thread whose view is behind converts on it for that date
  // without a look at the file, as one shared block for the last date
  // gives. Null otherwise.
  std::shared_ptr<DateCache> Adopt(const DateKey& key, std::uint64_t& generation);

  // Moves after every read, failed ones included, so that a view taken at
  // generation g is of the current read exactly while this still reads g.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  std::mutex mutex_;
  std::shared_ptr<DateCache> current_;
  DateKey last_key_ = {};
  std::atomic<std::uint64_t> generation_{1};
};

// TARVINEL's call once its arguments are cut (PrepareCall), on the data
// of the date key (PackDateKey) for the calling thread: the thread's last
// date at no cost, and its last pair of codes classified once;
// another date after one stat of the file MIRVA_STEUDAT names (or
// MIRVA.DAT) when it is unchanged; a new read when it changed, was removed
// or cannot be trusted. Returns the conversion's code, or the load's (a
// failing lock or allocation gives 444). Throws nothing.
int16 ConvertForCall(std::uint64_t key, const char* ISO_in, double dAmount, const char* ISO_out,
                     char* amount_out, double drate1, double drate2, char* phase, char* round_diff);

}  // namespace tarvinel
