/*
 * Converts one amount by a selection number built from the classes of the two currencies.
 * ConvertExact forms the scaled result with products and quotients, and OutputValues cuts it into
 * the amount and the rounding difference; the overload with texts only wraps the one with
 * decimals. PlanConversion writes the same arithmetic for fixed rates as integer steps for
 * ConvertOnWords. The two paths must give equal results, so a change to a selection here belongs
 * in both.
 */
#include "exact/exact_conversion.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "exact/output_texts.h"
#include "exact/scaled.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "tarvinel/selection.h"

namespace exact {
namespace {

using enum tarvinel::Selection;

constexpr int kIsoLength = 3;
constexpr char kEuro[] = "EUR";
constexpr int kHundredthsDecimals = 2;
constexpr Decimal kOne = {false, 1, 0};

// Case counts and characters after the third do not: "EURX" is the euro, "eur" is not.
bool IsEuro(const char* iso) { return std::strncmp(iso, kEuro, kIsoLength) == 0; }

// Class of a code that is not the euro: 1 with a fixed rate, 2 without.
int16 Classify(const ExactRates& rates, const char* iso, int16& index) {
  // Handed back for class 2 as well, because ConvertExact later asks the target's index for whole
  // units.
  index = rates.Find(iso);
  return index >= 0 && rates.HasFixedRate(index) ? 1 : 2;
}

// A quotient's divisor must have a 64-bit coefficient.
bool Divides(const Decimal& rate) {
  return rate.coefficient <= std::numeric_limits<std::uint64_t>::max();
}

// amount / divisor rounded to the euro amount's three decimals.
bool EuroAmount(const Decimal& amount, const Decimal& divisor, Decimal& euro) {
  Scaled quotient;
  if (!Divides(divisor) || !Quotient(amount, divisor, quotient)) return false;
  // The caller's rounding rule does not reach this step; it governs the final result only.
  euro = Round(quotient, kEuroAmountDecimals);
  return true;
}

}  // namespace

// Repeats the sum at the start of ConvertExact, so both must change together. The index is scratch
// here and is dropped.
int16 SelectionOf(const ExactRates& rates, const char* ISO_in, const char* ISO_out) {
  int16 index = -1;
  int16 selection = 0;
  if (!IsEuro(ISO_in)) selection += static_cast<int16>(10 * Classify(rates, ISO_in, index));
  if (!IsEuro(ISO_out)) selection += Classify(rates, ISO_out, index);
  return selection;
}

int16 ConvertExact(const ExactRates& rates, const char* ISO_in, const Decimal& amount,
                   const char* ISO_out, const Decimal& rate1, const Decimal& rate2,
                   char* amount_out, char* round_diff, Rounding rounding) {
  Decimal amount_value;
  Decimal diff_value;
  const int16 code = ConvertExact(rates, ISO_in, amount, ISO_out, rate1, rate2, amount_value,
                                  diff_value, rounding);
  // Both buffers are valid strings before the code is looked at, so a refusal leaves "" and "0".
  amount_out[0] = '\0';
  std::memcpy(round_diff, "0", 2);
  if (code == Rc0000) {
    // The returned length is where the terminator goes.
    amount_out[OutputValueText(amount_value, amount_out)] = '\0';
    round_diff[OutputValueText(diff_value, round_diff)] = '\0';
  }
  return code;
}

int16 ConvertExact(const ExactRates& rates, const char* ISO_in, const Decimal& amount,
                   const char* ISO_out, const Decimal& rate1, const Decimal& rate2,
                   Decimal& amount_out, Decimal& round_diff, Rounding rounding) {
  // Cleared first, so that the early returns below leave both results zero.
  amount_out = Decimal{};
  round_diff = Decimal{};

  int16 ISOinInd = -1;
  int16 ISOoutInd = -1;
  int16 CurrSelect = 0;
  // The source class counts ten and the target class one, the euro adding nothing: fixed to euro
  // is 10, euro to other 2, other to fixed 21.
  if (!IsEuro(ISO_in)) CurrSelect += static_cast<int16>(10 * Classify(rates, ISO_in, ISOinInd));
  if (!IsEuro(ISO_out)) CurrSelect += Classify(rates, ISO_out, ISOoutInd);

  // The fixed rates a selection uses; null when a text has no exact value.
  auto source_rate = [&] { return rates.FixedRate(ISOinInd); };
  // Each of the two is called only where its side has class 1, which Classify gives only to an
  // index found in the table.
  auto target_rate = [&] { return rates.FixedRate(ISOoutInd); };

  Scaled result;
  Decimal euro;
  const Decimal* fixed = nullptr;
  bool fInRange = false;
  switch (CurrSelect) {
    case kEuroToEuro:
      // Multiplying by one brings the amount into Scaled form, so that it is range-checked and
      // rounded like the other results.
      fInRange = Product(amount, kOne, result);
      break;
    case kEuroToFixed:
      fixed = target_rate();
      fInRange = fixed != nullptr && Product(amount, *fixed, result);
      break;
    case kEuroToOther:
      if (rate2.IsZero()) return Rc02_MarktKursNull;
      fInRange = Product(amount, rate2, result);
      break;
    case kFixedToEuro:
      fixed = source_rate();
      fInRange = fixed != nullptr && Divides(*fixed) && Quotient(amount, *fixed, result);
      break;
    case kFixedToFixed:
      // The pointer holds the source rate until the euro amount is formed and the target rate
      // after that, so the order of the tests matters. With rates 1.95583 and 6.55957, 100 gives
      // 51.129 euro and then 335.38 at two decimals; without the rounding in between it would be
      // 335.39.
      fixed = source_rate();
      fInRange = fixed != nullptr && EuroAmount(amount, *fixed, euro) &&
                 (fixed = target_rate()) != nullptr && Product(euro, *fixed, result);
      break;
    case kFixedToOther:
      // Tested before the fixed rate is fetched, so a zero market rate keeps its own code even
      // when the fixed rate has no exact value.
      if (rate2.IsZero()) return Rc02_MarktKursNull;
      fixed = source_rate();
      fInRange =
          fixed != nullptr && EuroAmount(amount, *fixed, euro) && Product(euro, rate2, result);
      break;
    case kOtherToEuro:
      if (rate1.IsZero()) return Rc02_MarktKursNull;
      fInRange = Divides(rate1) && Quotient(amount, rate1, result);
      break;
    case kOtherToFixed:
      if (rate1.IsZero()) return Rc02_MarktKursNull;
      fixed = target_rate();
      fInRange =
          fixed != nullptr && EuroAmount(amount, rate1, euro) && Product(euro, *fixed, result);
      break;
    case kOtherToOther:
      if (rate1.IsZero() || rate2.IsZero()) return Rc02_MarktKursNull;
      fInRange = EuroAmount(amount, rate1, euro) && Product(euro, rate2, result);
      break;
    default:
      return Rc02_KursFehlt;
  }
  if (!fInRange) return Rc02_NichtDarstellbar;

  // Depends on the table entry, not on the class: a listed currency without a fixed rate can have
  // whole units too. The euro keeps -1 and gets two decimals.
  const bool whole_units = ISOoutInd != -1 && rates.WholeUnits(ISOoutInd);
  if (!OutputValues(result, whole_units ? 0 : kHundredthsDecimals, amount_out, round_diff,
                    tarvinel::kOutputTextSize, rounding)) {
    return Rc02_NichtDarstellbar;
  }
  return Rc0000;
}

namespace {

// A fixed rate as a factor of word steps: positive, its coefficient a word.
bool WordRate(const Decimal* rate) {
  // A WordStep carries no sign, a zero coefficient would become a zero divisor, and a wider one
  // would be cut by the cast to 64 bits in PlanConversion.
  return rate != nullptr && !rate->negative && rate->coefficient != 0 &&
         rate->coefficient <= std::numeric_limits<std::uint64_t>::max();
}

}  // namespace

ConversionPlan PlanConversion(const ExactRates& rates, const char* ISO_in, const char* ISO_out) {
  ConversionPlan plan;
  // Looked up here because SelectionOf does not hand its indexes back.
  const int16 source = IsEuro(ISO_in) ? -1 : rates.Find(ISO_in);
  const int16 target = IsEuro(ISO_out) ? -1 : rates.Find(ISO_out);
  plan.selection = SelectionOf(rates, ISO_in, ISO_out);
  plan.decimals = target != -1 && rates.WholeUnits(target) ? 0 : kHundredthsDecimals;
  const int32 d = plan.decimals;
  const Decimal* from = source >= 0 ? rates.FixedRate(source) : nullptr;
  const Decimal* to = target >= 0 ? rates.FixedRate(target) : nullptr;
  auto rate = [](const Decimal* r) { return static_cast<std::uint64_t>(r->coefficient); };
  switch (plan.selection) {
    case kEuroToEuro:
      plan.fixed_rates = true;
      plan.steps = 1;
      // The exponent d makes the result count units of the last decimal: 12.345 at two decimals is
      // 12345 x 10^(2-3) = 1234.5 hundredths.
      plan.step[0] = WordStep{1, 1, d};
      break;
    case kEuroToFixed:
      plan.fixed_rates = true;
      // Leaves steps at 0 with fixed_rates set; ConvertOnWords then returns false.
      if (!WordRate(to)) break;
      plan.steps = 1;
      // The rate's own decimals are taken off again: for 6.55957 the exponent is 2 - 5 = -3, and
      // 10 gives 10 x 655957 / 1000 = 6559.57 hundredths, rounded to 65.60.
      plan.step[0] = WordStep{rate(to), 1, d - to->scale};
      break;
    case kFixedToEuro:
      plan.fixed_rates = true;
      if (!WordRate(from)) break;
      plan.steps = 1;
      // Dividing by a rate moves its decimals to the numerator: for 1.95583 the exponent is 5 + 2
      // = 7, and 10 gives 10 x 10^7 / 195583, about 511.29 hundredths, rounded to 5.11.
      plan.step[0] = WordStep{1, rate(from), from->scale + d};
      break;
    case kFixedToFixed:
      plan.fixed_rates = true;
      if (!WordRate(from) || !WordRate(to)) break;
      plan.steps = 2;
      // Must yield thousandths, because ConvertOnWords feeds the rounded euro amount to the second
      // step with a scale of kEuroAmountDecimals.
      plan.step[0] = WordStep{1, rate(from), from->scale + kEuroAmountDecimals};
      plan.step[1] = WordStep{rate(to), 1, d - to->scale};
      break;
    // Market rates come with each call and not from the table, so these selections get no steps.
    default:
      break;
  }
  return plan;
}

}  // namespace exact
