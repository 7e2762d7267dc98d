// TARVINEL, the library's one exported function: the cut of the caller's
// arguments, then the call on the data of the booking date.
#include <cstdint>
#include <string_view>

#include "rdmirva/return_codes.h"
#include "tarvinel/call.h"
#include "tarvinel/current_file.h"
#include "tarvinel/date_key.h"
#include "tarvinel/tarvinel.h"

namespace {

// The call for a date text that names none: on today's date.
[[gnu::noinline]] int16_t ConvertForToday(char* ISO_in, double dAmount, char* ISO_out,
                                          char* amount_out, double drate1, double drate2,
                                          char* phase, char* round_diff) {
  tarvinel::DateKey key;
  if (!tarvinel::TodayKey(key)) return Rc03_ZeitFehler;
  return tarvinel::ConvertForCall(tarvinel::PackDateKey(key), ISO_in, dAmount, ISO_out, amount_out,
                                  drate1, drate2, phase, round_diff);
}

}  // namespace

extern "C" int16_t TARVINEL(char* ISO_in, double dAmount, char* ISO_out, char* amount_out,
                            double drate1, double drate2, char* date, char* phase,
                            char* round_diff) {
  // Nothing here throws: the call on the data catches what a load may
  // throw. The call for a date ends in the conversion's own, so that the
  // common call passes through without a frame of its own.
  if (!tarvinel::CutBuffers(ISO_in, ISO_out, amount_out, date, phase, round_diff)) {
    return Rc00_AdresseFehlt;
  }
  tarvinel::DateKey key;
  if (!tarvinel::CutDateKey(std::string_view(date, sizeof(tDate)), key)) [[unlikely]] {
    return ConvertForToday(ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, phase, round_diff);
  }
  return tarvinel::ConvertForCall(tarvinel::PackDateKey(key), ISO_in, dAmount, ISO_out, amount_out,
                                  drate1, drate2, phase, round_diff);
}
