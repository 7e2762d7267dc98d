#include "tarvinel/conversion.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "rdmirva/return_codes.h"
#include "tarvinel/decimal_text.h"
#include "tarvinel/selection.h"

namespace tarvinel {
namespace {

constexpr char kEuro[] = "EUR";
constexpr double kHundredths = 100.0;     // two-decimal currencies count hundredths
constexpr double kDiffScaleCents = 1e8;   // hundredths -> 10^-10 units
constexpr double kDiffScaleWhole = 1e10;  // whole units -> 10^-10 units
constexpr char kSuffixHundredths[] = "e-2";
constexpr char kSuffixDiff[] = "e-10";

// Class of a code: 0 the euro, 1 with a fixed rate, 2 without.
int16 Classify(const RateView& rates, const char* iso, int16& index) {
  const uint32 key = CodeKey(iso);
  if (key == CodeKey(kEuro)) return 0;
  index = rates.FindKey(key);
  if (index >= 0 && rates.KursNumber(index) != 0.0) return 1;
  return 2;
}

// Appends a literal suffix to a text of `length` characters (-1: the text
// did not fit) in a buffer of kOutputTextSize bytes; false when it does not fit.
template <std::size_t N>
bool AppendSuffix(char* text, int length, const char (&suffix)[N]) {
  if (length < 0 || static_cast<std::size_t>(length) + N > kOutputTextSize) return false;
  std::memcpy(text + length, suffix, N);
  return true;
}

// Writes the amount rounded to the target's unit (whole units, or
// hundredths with "e-2") and the cut-off part in 10^-10 units with "e-10".
// Writes nothing and returns false when a value is not finite or a text
// would not fit kOutputTextSize bytes.
bool WriteOutputs(double amount, bool whole_units, char* amount_out, char* round_diff) {
  const double counted = whole_units ? amount : amount * kHundredths;
  const double rounded = RoundToInteger(counted);
  const double cut =
      RoundToInteger((counted - rounded) * (whole_units ? kDiffScaleWhole : kDiffScaleCents));
  if (!std::isfinite(counted) || !std::isfinite(cut)) return false;

  if (std::fabs(rounded) < kSmallInteger && std::fabs(cut) < kSmallInteger) [[likely]] {
    // Both texts, a sign, 16 digits and a suffix at most, fit: write them
    // in place.
    static_assert(kSmallIntegerText - 1 + sizeof kSuffixDiff <= kOutputTextSize);
    char* const amount_end = WriteSmallInteger(rounded, amount_out);
    if (whole_units) {
      *amount_end = '\0';
    } else {
      std::memcpy(amount_end, kSuffixHundredths, sizeof kSuffixHundredths);
    }
    std::memcpy(WriteSmallInteger(cut, round_diff), kSuffixDiff, sizeof kSuffixDiff);
    return true;
  }
  char amount_text[kOutputTextSize];
  char diff_text[kOutputTextSize];
  const int amount_length = FormatInteger(rounded, amount_text, sizeof amount_text);
  const int diff_length = FormatInteger(cut, diff_text, sizeof diff_text);
  if (!whole_units && !AppendSuffix(amount_text, amount_length, kSuffixHundredths)) return false;
  if (!AppendSuffix(diff_text, diff_length, kSuffixDiff)) return false;
  if (amount_length < 0) return false;
  std::memcpy(amount_out, amount_text, std::strlen(amount_text) + 1);
  std::memcpy(round_diff, diff_text, std::strlen(diff_text) + 1);
  return true;
}

}  // namespace

int16 ConvertAmount(const tMVEB& eb, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff) {
  const RateView rates(eb);
  return ConvertAmount(rates, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out, round_diff);
}

int16 ConvertAmount(const RateView& rates, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff) {
  amount_out[0] = '\0';
  std::memcpy(round_diff, "0", 2);

  int16 ISOinInd = -1;
  int16 ISOoutInd = -1;
  int16 CurrSelect = 0;
  CurrSelect += static_cast<int16>(10 * Classify(rates, ISO_in, ISOinInd));
  CurrSelect += Classify(rates, ISO_out, ISOoutInd);

  if (!std::isfinite(dAmount)) return Rc02_NichtDarstellbar;

  // Every rate a path uses must be a finite number; a zero market rate
  // that a path needs is no rate: refused with 463, never taken as 0.
  bool fRatesFinite = true;
  auto use = [&fRatesFinite](double rate) {
    fRatesFinite = fRatesFinite && std::isfinite(rate);
    return rate;
  };
  auto source_rate = [&] { return use(rates.Rate(ISOinInd)); };
  auto target_rate = [&] { return use(rates.Rate(ISOoutInd)); };

  double amount = dAmount;
  switch (CurrSelect) {
    case kEuroToEuro:
      break;
    case kEuroToFixed:
      amount = amount * target_rate();
      break;
    case kEuroToOther:
      if (drate2 == 0.0) return Rc02_MarktKursNull;
      amount = amount * use(drate2);
      break;
    case kFixedToEuro:
      amount = amount / source_rate();
      break;
    case kFixedToFixed:
      amount = RoundToThousandths(amount / source_rate()) * target_rate();
      break;
    case kFixedToOther:
      if (drate2 == 0.0) return Rc02_MarktKursNull;
      amount = RoundToThousandths(amount / source_rate()) * use(drate2);
      break;
    case kOtherToEuro:
      if (drate1 == 0.0) return Rc02_MarktKursNull;
      amount = amount / use(drate1);
      break;
    case kOtherToFixed:
      if (drate1 == 0.0) return Rc02_MarktKursNull;
      amount = RoundToThousandths(amount / use(drate1)) * target_rate();
      break;
    case kOtherToOther:
      if (drate1 == 0.0 || drate2 == 0.0) return Rc02_MarktKursNull;
      amount = RoundToThousandths(amount / use(drate1)) * use(drate2);
      break;
    default:
      return Rc02_KursFehlt;
  }
  if (!fRatesFinite || !std::isfinite(amount)) return Rc02_NichtDarstellbar;

  const bool whole_units = ISOoutInd != -1 && rates.WholeUnits(ISOoutInd);
  if (!WriteOutputs(amount, whole_units, amount_out, round_diff)) return Rc02_NichtDarstellbar;
  return Rc0000;
}

}  // namespace tarvinel
