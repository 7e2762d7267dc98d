// TARVINEL, the library's one exported function: the cut of the caller's
// arguments, then the call on the data of the booking date.
#include <cstdint>

#include "rdmirva/return_codes.h"
#include "tarvinel/call.h"
#include "tarvinel/current_file.h"
#include "tarvinel/tarvinel.h"

extern "C" int16_t TARVINEL(char* ISO_in, double dAmount, char* ISO_out, char* amount_out,
                            double drate1, double drate2, char* date, char* phase,
                            char* round_diff) {
  // No exception may cross into the host: a failing lock or allocation
  // is a memory fault.
  try {
    tarvinel::DateKey key;
    const int16 prepared =
        tarvinel::PrepareCall(ISO_in, ISO_out, amount_out, date, phase, round_diff, key);
    if (prepared != Rc0000) return prepared;
    return tarvinel::ConvertForCall(key, ISO_in, dAmount, ISO_out, amount_out, drate1, drate2,
                                    phase, round_diff);
  } catch (...) {
    return Rc01_SpeicherFehler;
  }
}
