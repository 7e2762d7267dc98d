// A TARVINEL call apart from where its steering data come from: the cut of
// the caller's buffers and the key of its booking date, then the
// conversion on the data of that date. TARVINEL takes the data from its
// cache of the file MIRVA_STEUDAT names; the tool hands its file down.
#pragma once

#include <cstddef>
#include <string_view>

#include "rdmirva/return_codes.h"
#include "rdmirva/service.h"
#include "rdmirva/types.h"
#include "tarvinel/date_key.h"
#include "tarvinel/loaded_data.h"

namespace tarvinel {

inline constexpr std::size_t kIsoTextLength = 3;

// Cuts the buffers as TARVINEL does (the codes after three characters, the
// date after eight) and clears the output texts. False when a buffer is
// missing; the ones that are there get their cut or cleared text all the
// same.
inline bool CutBuffers(char* ISO_in, char* ISO_out, char* amount_out, char* date, char* phase,
                       char* round_diff) {
  const bool all = ISO_in != nullptr && ISO_out != nullptr && amount_out != nullptr &&
                   date != nullptr && phase != nullptr && round_diff != nullptr;
  if (all) [[likely]] {
    ISO_in[kIsoTextLength] = '\0';
    ISO_out[kIsoTextLength] = '\0';
    amount_out[0] = '\0';
    date[sizeof(tDate)] = '\0';
    phase[0] = '\0';
    round_diff[0] = '\0';
    return true;
  }
  if (ISO_in != nullptr) ISO_in[kIsoTextLength] = '\0';
  if (ISO_out != nullptr) ISO_out[kIsoTextLength] = '\0';
  if (amount_out != nullptr) amount_out[0] = '\0';
  if (date != nullptr) date[sizeof(tDate)] = '\0';
  if (phase != nullptr) phase[0] = '\0';
  if (round_diff != nullptr) round_diff[0] = '\0';
  return false;
}

// CutBuffers, then the load key of the date. Returns 0, 403 when a buffer
// is missing, 490 when the date names none and today's cannot be had.
inline int16 PrepareCall(char* ISO_in, char* ISO_out, char* amount_out, char* date, char* phase,
                         char* round_diff, char (&key)[kDateTextSize]) {
  if (!CutBuffers(ISO_in, ISO_out, amount_out, date, phase, round_diff)) return Rc00_AdresseFehlt;
  if (!CutDateKey(std::string_view(date, sizeof(tDate)), key) && !TodayKey(key)) {
    return Rc03_ZeitFehler;
  }
  return Rc0000;
}

// The rest of the call once the data of the date are there: the phase
// text (the date's own) and the conversion.
inline int16 FinishCall(char date_phase, const PairRates& pair, double dAmount, double drate1,
                        double drate2, char* amount_out, char* phase, char* round_diff) {
  phase[0] = date_phase;
  phase[1] = '\0';
  return ConvertPair(pair, dAmount, drate1, drate2, amount_out, round_diff);
}
inline int16 FinishCall(char date_phase, const LoadedData& data, const char* ISO_in, double dAmount,
                        const char* ISO_out, char* amount_out, double drate1, double drate2,
                        char* phase, char* round_diff) {
  return FinishCall(date_phase, ClassifyPair(data.rates, ISO_in, ISO_out), dAmount, drate1, drate2,
                    amount_out, phase, round_diff);
}

// TARVINEL's call on the steering-data file source names, loaded for this
// call alone (nothing is kept): same arguments, same results, same codes.
int16 ConvertFromSource(const SteeringSource& source, char* ISO_in, double dAmount, char* ISO_out,
                        char* amount_out, double drate1, double drate2, char* date, char* phase,
                        char* round_diff);

}  // namespace tarvinel
