/*
 * Turns the booking date into a key, loads the steering data for it, builds the exact rates from
 * their block and converts; a failed date or load ends the call with its code and both texts
 * empty.
 */
#include "exact/exact_call.h"

#include <memory>

#include "exact/exact_conversion.h"
#include "exact/exact_rates.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/loaded_data.h"

namespace exact {

ExactCall ConvertExactOnDate(const SteeringSource& source, const char* ISO_in,
                             const Decimal& amount, const char* ISO_out, const Decimal& rate1,
                             const Decimal& rate2, const char* date, Rounding rounding) {
  ExactCall call;
  char key[tarvinel::kDateTextSize];
  if (!tarvinel::ResolveDateKey(date, key)) {
    call.code = Rc03_ZeitFehler;
    return call;
  }
  // Some kilobytes of records: kept off the caller's stack.
  const auto data = std::make_unique<tarvinel::LoadedData>();
  call.code = tarvinel::LoadSteeringData(source, key, *data);
  if (call.code != Rc0000) return call;
  // Set before the conversion, so that a refused conversion still tells the phase.
  call.phase = data->phase;
  const auto rates = std::make_unique<ExactRates>(data->block);
  call.code = ConvertExact(*rates, ISO_in, amount, ISO_out, rate1, rate2, call.amount_out,
                           call.round_diff, rounding);
  return call;
}

}  // namespace exact
