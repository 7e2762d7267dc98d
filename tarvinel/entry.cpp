// TARVINEL, the library's one exported function.
#include <cstring>
#include <mutex>

#include "rdmirva/return_codes.h"
#include "tarvinel/loaded_data.h"
#include "tarvinel/library_state.h"
#include "tarvinel/tarvinel.h"

namespace tarvinel {
namespace {

constexpr std::size_t kIsoTextLength = 3;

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
  if (!ResolveDateKey(date, key)) return Rc03_ZeitFehler;

  const std::lock_guard<std::mutex> lock(state_mutex);
  if (!fUsedDateValid || std::strcmp(key, used_date) != 0) {
    fUsedDateValid = false;
    const int16 rc = LoadSteeringData(key, MV_EB);
    if (rc != Rc0000) return rc;
    std::memcpy(used_date, key, sizeof used_date);
    fUsedDateValid = true;
  }
  phase[0] = MV_EB.phase;
  phase[1] = '\0';
  return ConvertLoaded(MV_EB, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out, round_diff);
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
