#include "cli/stop_signals.h"

#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>

namespace cli {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalExitBase = 128;

// A run has a handful of outputs; each named temporary file takes a slot
// for the moments it exists.
constexpr int kSlots = 8;

struct Slot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};

Slot slots[kSlots];
std::mutex slots_mutex;  // between threads; the handler takes none

// What each signal did before; a signal the process was started with
// ignored (nohup) stays ignored.
struct sigaction before[std::size(kStopSignals)];
bool handled = false;

static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

// Only async-signal-safe calls: unlink and _exit.
extern "C" void OnStopSignal(int signal) {
  for (Slot& slot : slots) {
    if (slot.used.load()) unlink(slot.path);
  }
  _exit(kSignalExitBase + signal);
}

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kStopSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void HandleStopSignals() {
  const std::lock_guard<std::mutex> lock(slots_mutex);
  if (handled) return;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // Every stopping signal is held while the handler runs.
  action.sa_mask = StopSet();
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], nullptr, &before[i]);
    if (before[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &action, nullptr);
  }
  handled = true;
}

int RememberTemporary(const char* path) {
  if (std::strlen(path) >= PATH_MAX) return -1;
  const std::lock_guard<std::mutex> lock(slots_mutex);
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].used.load()) continue;
    std::strcpy(slots[i].path, path);
    slots[i].used.store(true);
    return i;
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  const std::lock_guard<std::mutex> lock(slots_mutex);
  slots[slot].used.store(false);
}

StopSignalsHeld::StopSignalsHeld() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignalsHeld::~StopSignalsHeld() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

void RestoreStopSignals() {
  const std::lock_guard<std::mutex> lock(slots_mutex);
  if (!handled) return;
  handled = false;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &before[i], nullptr);
  }
}

}  // namespace cli
