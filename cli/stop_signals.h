// What the tool does when SIGINT, SIGTERM or SIGHUP stops it while it
// writes files: the temporary files named so far are removed and the
// process exits with 128 plus the signal's number, so that a stopped run
// leaves the targets as they were and nothing beside them.
#pragma once

namespace cli {

// Installs the handler, once per process.
void HandleStopSignals();

// Remembers a temporary file that the handler removes; returns its slot,
// or -1 when every slot is taken (the caller then makes no such file).
int RememberTemporary(const char* path);
void ForgetTemporary(int slot);

// Holds the stopping signals back while it lives (files taking their
// names); on leaving, a signal that came meanwhile is delivered.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  ~StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
};

// After the outputs are in place nothing is left to remove: the signals
// get their ordinary effect back.
void RestoreStopSignals();

}  // namespace cli
