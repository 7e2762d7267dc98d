/*
 * Runs one conversion on doubles or on exact decimals and gathers the code, texts and phase into
 * one outcome. The single calls pass the steering source on with each conversion. The batch object
 * goes through the same stages itself: it resolves the booking date to a key, takes that date's
 * data from its cache, then converts, and a failing stage ends the call with its code. Its exact
 * path also keeps one rate table for each loaded data.
 */
#include "cli/conversion_call.h"

#include "exact/exact_call.h"
#include "exact/exact_conversion.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/call.h"
#include "tarvinel/date_key.h"
#include "tarvinel/tarvinel.h"

namespace cli {
namespace {

// The buffers a host passes TARVINEL, filled from the arguments: a code
// and its terminator, a date and its terminator, the two output texts, a
// phase character and its terminator.
struct HostBuffers {
  // Each copy stops one byte short of its buffer, and the buffers start zero-filled, so the
  // terminator is always there. A longer text is cut: "EURO" would arrive as "EUR". A shorter one
  // leaves zeros behind it.
  HostBuffers(const std::string& from, const std::string& to, const std::string& date) {
    from.copy(iso_in, sizeof iso_in - 1);
    to.copy(iso_out, sizeof iso_out - 1);
    date.copy(booking_date, sizeof booking_date - 1);
  }
  // Built afresh: assigning into an existing string makes g++ 12 warn
  // wrongly of overlapping copies.
  ConversionOutcome Outcome(int16_t code) const {
    // The arrays become strings up to their first zero byte, so a buffer that was never written
    // gives an empty text, and an unset phase an empty phase.
    return ConversionOutcome{code, amount_out, round_diff, phase};
  }

  char iso_in[4] = {}, iso_out[4] = {}, booking_date[9] = {};
  char amount_out[TARVINEL_TEXT_SIZE] = {}, round_diff[TARVINEL_TEXT_SIZE] = {};
  char phase[2] = {};
};

}  // namespace

ConversionOutcome ConvertOnDoubles(const SteeringSource& source, const std::string& from,
                                   double amount, const std::string& to, double rate_from,
                                   double rate_to, const std::string& date) {
  HostBuffers call(from, to, date);
  const int16_t code = tarvinel::ConvertFromSource(source, call.iso_in, amount, call.iso_out,
                                                   call.amount_out, rate_from, rate_to,
                                                   call.booking_date, call.phase, call.round_diff);
  return call.Outcome(code);
}

ConversionOutcome ConvertOnExactValues(const SteeringSource& source, const std::string& from,
                                       const exact::Decimal& amount, const std::string& to,
                                       const exact::Decimal& rate_from,
                                       const exact::Decimal& rate_to, const std::string& date,
                                       exact::Rounding rounding) {
  const exact::ExactCall call = exact::ConvertExactOnDate(
      source, from.c_str(), amount, to.c_str(), rate_from, rate_to, date.c_str(), rounding);
  ConversionOutcome outcome;
  outcome.code = call.code;
  outcome.amount = call.amount_out;
  outcome.round_diff = call.round_diff;
  // Without this test a zero character would become a string of length one, and the phase would no
  // longer count as empty.
  if (call.phase != '\0') outcome.phase = std::string(1, call.phase);
  return outcome;
}

ConversionBatch::ConversionBatch(const SteeringSource& source)
    : dates_(source.path, source.clock) {}

ConversionOutcome ConversionBatch::OnDoubles(const std::string& from, double amount,
                                             const std::string& to, double rate_from,
                                             double rate_to, const std::string& date) {
  // As ConvertFromSource: the buffers cut, the date's data, the call's end.
  HostBuffers call(from, to, date);
  tarvinel::DateKey key;
  // Must run before the lookup, since it fills the key the cache is asked for. On any other code
  // the lookup and the conversion are skipped.
  int16_t code = tarvinel::PrepareCall(call.iso_in, call.iso_out, call.amount_out,
                                       call.booking_date, call.phase, call.round_diff, key);
  if (code == Rc0000) {
    const tarvinel::DateData found = dates_.Find(key);
    // The data pointer is followed only when the lookup succeeded; otherwise the lookup's own code
    // becomes the result.
    code = found.code != Rc0000
               ? found.code
               : tarvinel::FinishCall(found.phase, *found.data, call.iso_in, amount, call.iso_out,
                                      call.amount_out, rate_from, rate_to, call.phase,
                                      call.round_diff);
  }
  return call.Outcome(code);
}

ConversionOutcome ConversionBatch::OnExactValues(
    const std::string& from, const exact::Decimal& amount, const std::string& to,
    const exact::Decimal& rate_from, const exact::Decimal& rate_to, const std::string& date,
    exact::Rounding rounding) {
  // As ConvertExactOnDate, on the kept data.
  ConversionOutcome outcome;
  tarvinel::DateKey key;
  if (!tarvinel::ResolveDateKey(date.c_str(), key)) {
    outcome.code = Rc03_ZeitFehler;
    return outcome;
  }
  const tarvinel::DateData found = dates_.Find(key);
  if (found.code != Rc0000) {
    outcome.code = found.code;
    return outcome;
  }
  // Set before converting, so the outcome names the phase even when the conversion itself then
  // fails.
  outcome.phase = std::string(1, found.phase);
  // A reference to the map's slot, so the table made on the next line is stored in the map. The
  // key is the address of the loaded data, so dates that share one loaded data also share its
  // table. This relies on the cache keeping that data in place while the batch lives.
  std::unique_ptr<exact::ExactRates>& rates = rates_[found.data];
  if (!rates) rates = std::make_unique<exact::ExactRates>(found.data->block);
  char amount_out[tarvinel::kOutputTextSize] = {}, round_diff[tarvinel::kOutputTextSize] = {};
  outcome.code = exact::ConvertExact(*rates, from.c_str(), amount, to.c_str(), rate_from, rate_to,
                                     amount_out, round_diff, rounding);
  outcome.amount = amount_out;
  outcome.round_diff = round_diff;
  return outcome;
}

}  // namespace cli
