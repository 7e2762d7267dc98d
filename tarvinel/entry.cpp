// TARVINEL, the library's one exported function.
#include <cstring>
#include <ctime>
#include <mutex>

#include "rdmirva/booking_date.h"
#include "rdmirva/dates.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "tarvinel/initialize.h"
#include "tarvinel/library_state.h"
#include "tarvinel/tarvinel.h"

namespace tarvinel {
namespace {

constexpr std::size_t kIsoTextLength = 3;
constexpr char kModuleName[] = "Tarvinel";
constexpr char kAnyVersion[] = "  ";
constexpr char kApplication[] = "        ";

// The cache key of a call: its date text of up to eight characters, or,
// for a call that names no date, today's local date, so that the first
// such call of a new day loads that day's phase and rates.
bool ResolveKey(const char* date, char (&key)[kDateTextSize]) {
  std::memset(key, 0, sizeof key);
  std::strncpy(key, date, sizeof(tDate));
  tDate packed;
  std::memcpy(&packed, key, sizeof packed);
  if (!NamesNoDate(packed)) return true;

  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return false;
  tS0Date display;
  tDate today;
  tS0Date_to_tDate(GetFormTM_tS0Date(&local, &display), &today);
  std::memcpy(key, &today, sizeof today);
  return true;
}

// "3" after the dual period, "1" before it, "2" during it.
char PhaseOf(const tMVEBProj& proj) {
  if (proj.Land_W[0] == 'N') return '3';
  if (proj.EURO[0] == 'N') return '1';
  return '2';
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
  if (!ResolveKey(date, key)) return Rc03_ZeitFehler;

  const std::lock_guard<std::mutex> lock(state_mutex);
  if (!fUsedDateValid || std::strcmp(key, used_date) != 0) {
    fUsedDateValid = false;
    const int16 rc = iInitializeMirva(kModuleName, kAnyVersion, kApplication, key, &MV_EB);
    if (rc != Rc0000) return rc;
    std::memcpy(used_date, key, sizeof used_date);
    fUsedDateValid = true;
  }
  phase[0] = PhaseOf(MV_EB.Proj);
  phase[1] = '\0';
  return ConvertAmount(MV_EB, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out, round_diff);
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
