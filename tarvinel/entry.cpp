// TARVINEL, the library's one exported function.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "rdmirva/return_codes.h"
#include "rdmirva/service.h"
#include "tarvinel/call.h"
#include "tarvinel/library_state.h"
#include "tarvinel/loaded_data.h"
#include "tarvinel/tarvinel.h"

namespace tarvinel {
namespace {

// Counts the loads of the shared block: it moves (under state_mutex) before
// every load, so that a thread's copy taken at generation g is the shared
// block exactly while the count still reads g.
std::atomic<std::uint64_t> load_generation{1};

// Each thread converts on its own copy of the last load it saw, so that
// calls for the cached date neither lock nor wait for each other.
struct ThreadCopy {
  std::uint64_t generation = 0;  // 0: no copy yet
  char key[kDateTextSize] = {};
  LoadedData data;
};
thread_local ThreadCopy thread_copy;

// The shared block for key, loading it when the key differs from the last
// successful load's, as one shared block gives; the thread's copy is
// refreshed from it. Returns 0 or the load's code.
int16 RefreshThreadCopy(const char (&key)[kDateTextSize], ThreadCopy& copy) {
  const std::lock_guard<std::mutex> lock(state_mutex);
  if (!fUsedDateValid || std::strcmp(key, used_date) != 0) {
    fUsedDateValid = false;
    load_generation.fetch_add(1, std::memory_order_relaxed);
    const int16 rc =
        LoadSteeringData(SteeringSource{SteeringFileFromEnvironment(), SystemTime}, key, MV_EB);
    if (rc != Rc0000) return rc;
    std::memcpy(used_date, key, sizeof used_date);
    fUsedDateValid = true;
  }
  copy.data = MV_EB;
  std::memcpy(copy.key, used_date, sizeof copy.key);
  copy.generation = load_generation.load(std::memory_order_relaxed);
  return Rc0000;
}

int16 Convert(char* ISO_in, double dAmount, char* ISO_out, char* amount_out, double drate1,
              double drate2, char* date, char* phase, char* round_diff) {
  char key[kDateTextSize];
  const int16 prepared = PrepareCall(ISO_in, ISO_out, amount_out, date, phase, round_diff, key);
  if (prepared != Rc0000) return prepared;

  ThreadCopy& copy = thread_copy;
  if (copy.generation != load_generation.load(std::memory_order_acquire) ||
      std::memcmp(copy.key, key, sizeof key) != 0) {
    const int16 rc = RefreshThreadCopy(key, copy);
    if (rc != Rc0000) return rc;
  }
  return FinishCall(copy.data, ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, phase,
                    round_diff);
}

}  // namespace
}  // namespace tarvinel

extern "C" int16_t TARVINEL(char* ISO_in, double dAmount, char* ISO_out, char* amount_out,
                            double drate1, double drate2, char* date, char* phase,
                            char* round_diff) {
  // No exception may cross into the host; the only one possible is a
  // failing lock.
  try {
    return tarvinel::Convert(ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, date, phase,
                             round_diff);
  } catch (...) {
    return Rc01_SpeicherFehler;
  }
}
