/*
 * Runs one conversion from start to end: it prepares the caller's buffers and the date key, loads
 * the data for that key, then converts, returning the first code that is not Rc0000.
 */
#include "tarvinel/call.h"

#include <cstring>
#include <memory>
#include <new>

#include "rdmirva/return_codes.h"

namespace tarvinel {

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
  // The output texts stay empty here, as PrepareCall left them.
  if (rc != Rc0000) return rc;
  return FinishCall(data->phase, *data, ISO_in, dAmount, ISO_out, amount_out, drate1, drate2, phase,
                    round_diff);
}

}  // namespace tarvinel
