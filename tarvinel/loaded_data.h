// The steering data of one booking date as a load leaves it, and the
// conversion on it: what TARVINEL does for a call once its arguments are
// cut, shared with every caller that keeps its own loads (batch runs).
#pragma once

#include <cstddef>

#include "rdmirva/records.h"
#include "rdmirva/service.h"
#include "rdmirva/types.h"
#include "tarvinel/conversion.h"
#include "tarvinel/date_key.h"
#include "tarvinel/rate_view.h"

namespace tarvinel {

// Aligned to a cache line, so that threads converting on one shared block
// never share a line with memory another thread writes.
struct alignas(64) LoadedData {
  tMVEB block;
  // The block's rate table prepared for the conversions.
  RateView rates;
  // The phase text TARVINEL reports: '1' before the dual period, '2' in
  // it, '3' after it.
  char phase = '\0';
};

// The application name of TARVINEL's project entry: eight blanks.
inline constexpr char kBlankApplication[] = "        ";

// Runs the steering-data service on source for the key's booking date into
// out, for the project entry of application (eight characters). Returns 0,
// or the service's code (out is then not usable).
int16 LoadSteeringData(const SteeringSource& source, const DateKey& key, LoadedData& out,
                       const char* application = kBlankApplication);

// The service request of those loads for the key's booking date.
void TarvinelRequest(const DateKey& key, tMVSB& request,
                     const char* application = kBlankApplication);

// The phase and the rate view of out.block after the service gave rc for
// it (both empty unless rc is 0). Returns rc.
int16 PrepareLoaded(int16 rc, LoadedData& out);
// The phase alone, for a caller that takes the rate view from another
// load of the same rate table.
int16 PreparePhase(int16 rc, LoadedData& out);

// Converts on loaded data exactly as TARVINEL does after its load; the
// codes count by their first three characters. Writes amount_out and
// round_diff (kOutputTextSize bytes each), not the phase.
inline int16 ConvertLoaded(const LoadedData& data, const char* ISO_in, double dAmount,
                           const char* ISO_out, double drate1, double drate2, char* amount_out,
                           char* round_diff) {
  return ConvertAmount(data.rates, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out,
                       round_diff);
}

}  // namespace tarvinel
