// A TARVINEL call apart from where its steering data come from: the cut of
// the caller's buffers and the key of its booking date, then the
// conversion on the data of that date. TARVINEL takes the data from its
// cache of the file MIRVA_STEUDAT names; the tool hands its file down.
#pragma once

#include "rdmirva/service.h"
#include "rdmirva/types.h"
#include "tarvinel/loaded_data.h"

namespace tarvinel {

// Cuts the buffers as TARVINEL does (the codes after three characters, the
// date after eight) and clears the output texts, then writes the load key
// of the date. Returns 0, 403 when a buffer is missing, 490 when the date
// names none and today's cannot be had.
int16 PrepareCall(char* ISO_in, char* ISO_out, char* amount_out, char* date, char* phase,
                  char* round_diff, char (&key)[kDateTextSize]);

// The rest of the call once the data of the date are there: the phase
// text (the date's own) and the conversion.
inline int16 FinishCall(char date_phase, const LoadedData& data, const char* ISO_in, double dAmount,
                        const char* ISO_out, char* amount_out, double drate1, double drate2,
                        char* phase, char* round_diff) {
  phase[0] = date_phase;
  phase[1] = '\0';
  return ConvertLoaded(data, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out, round_diff);
}

// TARVINEL's call on the steering-data file source names, loaded for this
// call alone (nothing is kept): same arguments, same results, same codes.
int16 ConvertFromSource(const SteeringSource& source, char* ISO_in, double dAmount, char* ISO_out,
                        char* amount_out, double drate1, double drate2, char* date, char* phase,
                        char* round_diff);

}  // namespace tarvinel
