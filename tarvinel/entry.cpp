// TARVINEL, the library's one exported function.
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "rdmirva/booking_date.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/library_state.h"
#include "tarvinel/loaded_data.h"
#include "tarvinel/tarvinel.h"

namespace tarvinel {
namespace {

constexpr std::size_t kIsoTextLength = 3;

// The key of a date buffer of nine bytes, its eighth cut already: the
// characters before the first NUL, NULs behind them, read as one word.
// False when the text names no date and the key is today's.
bool DateBufferKey(const char* date, char (&key)[kDateTextSize]) {
  static_assert(sizeof(std::uint64_t) == sizeof(tDate));
  std::uint64_t word;
  std::memcpy(&word, date, sizeof word);
  if constexpr (std::endian::native == std::endian::little) {
    // The lowest byte flagged is the first NUL (flags above it may be false).
    constexpr std::uint64_t kLows = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t nul = (word - kLows) & ~word & kHighs;
    if (nul != 0) {
      const int kept_bits = std::countr_zero(nul) / 8 * 8;
      word = kept_bits == 0 ? 0 : word & (~std::uint64_t{0} >> (64 - kept_bits));
    }
  } else {
    return false;  // the byte-wise path below does it
  }
  std::memcpy(key, &word, sizeof word);
  key[sizeof word] = '\0';
  tDate packed;
  std::memcpy(&packed, key, sizeof packed);
  return !NamesNoDate(packed);
}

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
    const int16 rc = LoadSteeringData(key, MV_EB);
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
  // Every buffer that is there gets its cut or its cleared text first.
  if (ISO_in != nullptr) ISO_in[kIsoTextLength] = '\0';
  if (ISO_out != nullptr) ISO_out[kIsoTextLength] = '\0';
  if (amount_out != nullptr) amount_out[0] = '\0';
  if (date != nullptr) date[sizeof(tDate)] = '\0';
  if (phase != nullptr) phase[0] = '\0';
  if (round_diff != nullptr) round_diff[0] = '\0';
  if (ISO_in == nullptr || ISO_out == nullptr || amount_out == nullptr || date == nullptr ||
      phase == nullptr || round_diff == nullptr) {
    return Rc00_AdresseFehlt;
  }

  char key[kDateTextSize];
  if (!DateBufferKey(date, key) && !ResolveDateKey(date, key)) return Rc03_ZeitFehler;

  ThreadCopy& copy = thread_copy;
  if (copy.generation != load_generation.load(std::memory_order_acquire) ||
      std::memcmp(copy.key, key, sizeof key) != 0) {
    const int16 rc = RefreshThreadCopy(key, copy);
    if (rc != Rc0000) return rc;
  }
  phase[0] = copy.data.phase;
  phase[1] = '\0';
  return ConvertLoaded(copy.data, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out, round_diff);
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
