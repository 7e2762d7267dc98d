#include "tarvinel/call.h"

#include <cstring>
#include <memory>
#include <new>

#include "rdmirva/return_codes.h"

namespace tarvinel {
namespace {

constexpr std::size_t kIsoTextLength = 3;

}  // namespace

int16 PrepareCall(char* ISO_in, char* ISO_out, char* amount_out, char* date, char* phase,
                  char* round_diff, char (&key)[kDateTextSize]) {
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
  if (!CutDateKey(std::string_view(date, sizeof(tDate)), key) && !TodayKey(key)) {
    return Rc03_ZeitFehler;
  }
  return Rc0000;
}

int16 ConvertFromSource(const SteeringSource& source, char* ISO_in, double dAmount, char* ISO_out,
                        char* amount_out, double drate1, double drate2, char* date, char* phase,
                        char* round_diff) {
  char key[kDateTextSize];
  const int16 prepared = PrepareCall(ISO_in, ISO_out, amount_out, date, phase, round_diff, key);
  if (prepared != Rc0000) return prepared;
  // Some kilobytes of records: kept off the caller's stack.
  std::unique_ptr<LoadedData> data;
  try {
    data = std::make_unique<LoadedData>();
  } catch (const std::bad_alloc&) {
    return Rc01_SpeicherFehler;
  }
  const int16 rc = LoadSteeringData(source, key, *data);
  if (rc != Rc0000) return rc;
  return FinishCall(data->phase, *data, ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, phase,
                    round_diff);
}

}  // namespace tarvinel
