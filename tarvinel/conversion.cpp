#include "tarvinel/conversion.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// Magnitudes below this are written from 64-bit integers (at most 16 digits).
constexpr double kSmallUnits = 0x1p53;

// x rounded to an integer, halves away from zero, and x minus it, for
// |x| < kShiftedLimit. The shift rounds (ties to even) in two additions and
// leaves the integer in the low bits of the sum; the difference is exact.
struct Split {
  std::int64_t rounded;
  double rest;
};
inline Split RoundSplit(double x) {
  const double shifted = x + kRoundingShift;
  Split split{std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(kRoundingShift),
              x - (shifted - kRoundingShift)};
  // A tie the shift took towards zero goes away from it.
  if (std::fabs(split.rest) == 0.5) [[unlikely]] {
    if (split.rest == 0.5 && x > 0.0) {
      ++split.rounded;
      split.rest = -0.5;
    } else if (split.rest == -0.5 && x < 0.0) {
      --split.rounded;
      split.rest = 0.5;
    }
  }
  return split;
}

std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Writes the two texts of a converted amount that is not small, from its
// integer-valued doubles. Writes nothing and returns false when a value is
// not finite or a text would not fit kOutputTextSize bytes.
bool WriteLargeTexts(double rounded, double cut, bool whole_units, char* amount_out,
                     char* round_diff) {
  if (!std::isfinite(rounded) || !std::isfinite(cut)) return false;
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

PairRates ClassifyPair(const RateView& rates, const char* ISO_in, const char* ISO_out) {
  int16 in_index = -1;
  int16 out_index = -1;
  PairRates pair;
  pair.selection = static_cast<int16>(10 * Classify(rates, ISO_in, in_index) +
                                      Classify(rates, ISO_out, out_index));
  // Only the selections with a fixed rate read these.
  if (in_index >= 0) pair.source_rate = rates.Rate(in_index);
  if (out_index >= 0) pair.target_rate = rates.Rate(out_index);
  pair.whole_units = out_index != -1 && rates.WholeUnits(out_index);
  const int16 source = pair.selection >= 10 ? in_index : rates.FindKey(CodeKey(ISO_in));
  pair.source_whole_units = source >= 0 && rates.WholeUnits(source);
  return pair;
}

namespace {

// ConvertUnits, inline where the texts are written.
[[gnu::always_inline]] inline int16 Convert(const PairRates& pair, double dAmount, double drate1,
                                            double drate2, ConvertedUnits& out) {
  if (!std::isfinite(dAmount)) return Rc02_NichtDarstellbar;

  // Every rate a path uses must be a finite number; a zero market rate
  // that a path needs is no rate: refused with 463, never taken as 0.
  bool fRatesFinite = true;
  auto use = [&fRatesFinite](double rate) {
    fRatesFinite = fRatesFinite && std::isfinite(rate);
    return rate;
  };

  double amount = dAmount;
  switch (pair.selection) {
    case kEuroToEuro:
      break;
    case kEuroToFixed:
      amount = amount * use(pair.target_rate);
      break;
    case kEuroToOther:
      if (drate2 == 0.0) return Rc02_MarktKursNull;
      amount = amount * use(drate2);
      break;
    case kFixedToEuro:
      amount = amount / use(pair.source_rate);
      break;
    case kFixedToFixed:
      amount = RoundToThousandths(amount / use(pair.source_rate)) * use(pair.target_rate);
      break;
    case kFixedToOther:
      if (drate2 == 0.0) return Rc02_MarktKursNull;
      amount = RoundToThousandths(amount / use(pair.source_rate)) * use(drate2);
      break;
    case kOtherToEuro:
      if (drate1 == 0.0) return Rc02_MarktKursNull;
      amount = amount / use(drate1);
      break;
    case kOtherToFixed:
      if (drate1 == 0.0) return Rc02_MarktKursNull;
      amount = RoundToThousandths(amount / use(drate1)) * use(pair.target_rate);
      break;
    case kOtherToOther:
      if (drate1 == 0.0 || drate2 == 0.0) return Rc02_MarktKursNull;
      amount = RoundToThousandths(amount / use(drate1)) * use(drate2);
      break;
    default:
      return Rc02_KursFehlt;
  }
  if (!fRatesFinite || !std::isfinite(amount)) return Rc02_NichtDarstellbar;

  // The amount in the target's unit, rounded, and the part cut off, in
  // 10^-10 units.
  const bool whole_units = pair.whole_units;
  const double counted = whole_units ? amount : amount * kHundredths;
  const double diff_scale = whole_units ? kDiffScaleWhole : kDiffScaleCents;
  out.whole_units = whole_units;
  if (std::fabs(counted) < kShiftedLimit) [[likely]] {
    // A ledger's amount: everything in 64-bit integers. The amount's text
    // has the sign of the value it was rounded from, "-0" too; the part
    // cut off is that value minus the rounded amount, whose zero is +0
    // (-0 - -0), and its rounding keeps its sign.
    const Split amount_split = RoundSplit(counted);
    const double scaled = amount_split.rest * diff_scale;  // at most 0.5e10
    const Split diff_split = RoundSplit(scaled);
    out.small = true;
    out.amount_negative = std::signbit(counted);
    out.amount = Magnitude(amount_split.rounded);
    out.diff_negative = std::signbit(scaled) && counted != 0.0;
    out.diff = Magnitude(diff_split.rounded);
    return Rc0000;
  }
  if (!std::isfinite(counted)) return Rc02_NichtDarstellbar;
  const double rounded = RoundToInteger(counted);
  const double cut = RoundToInteger((counted - rounded) * diff_scale);
  if (!std::isfinite(cut)) return Rc02_NichtDarstellbar;
  out.small = std::fabs(rounded) < kSmallUnits && std::fabs(cut) < kSmallUnits;
  out.amount_negative = std::signbit(rounded);
  out.diff_negative = std::signbit(cut);
  out.amount = out.small ? static_cast<std::uint64_t>(std::fabs(rounded)) : 0;
  out.diff = out.small ? static_cast<std::uint64_t>(std::fabs(cut)) : 0;
  out.rounded = rounded;
  out.cut = cut;
  return Rc0000;
}

// WriteOutputTexts, inline where the conversion is made.
[[gnu::always_inline]] inline bool WriteTexts(const ConvertedUnits& units, char* amount_out,
                                              char* round_diff) {
  if (!units.small) {
    return WriteLargeTexts(units.rounded, units.cut, units.whole_units, amount_out, round_diff);
  }
  // A sign, 16 digits and a suffix at most: written in place.
  static_assert(kSmallIntegerText - 1 + sizeof kSuffixDiff <= kOutputTextSize);
  // The signs without a branch: amounts and their cut-off parts change
  // sign from call to call.
  amount_out[0] = '-';
  char* const amount_end =
      text::WriteDigits(units.amount, amount_out + (units.amount_negative ? 1 : 0));
  if (units.whole_units) {
    *amount_end = '\0';
  } else {
    std::memcpy(amount_end, kSuffixHundredths, sizeof kSuffixHundredths);
  }
  round_diff[0] = '-';
  char* const diff_end = text::WriteDigits(units.diff, round_diff + (units.diff_negative ? 1 : 0));
  std::memcpy(diff_end, kSuffixDiff, sizeof kSuffixDiff);
  return true;
}

}  // namespace

int16 ConvertUnits(const PairRates& pair, double dAmount, double drate1, double drate2,
                   ConvertedUnits& out) {
  return Convert(pair, dAmount, drate1, drate2, out);
}

bool WriteOutputTexts(const ConvertedUnits& units, char* amount_out, char* round_diff) {
  return WriteTexts(units, amount_out, round_diff);
}

int16 ConvertPair(const PairRates& pair, double dAmount, double drate1, double drate2,
                  char* amount_out, char* round_diff) {
  ConvertedUnits units;
  int16 code = Convert(pair, dAmount, drate1, drate2, units);
  if (code == Rc0000) {
    if (WriteTexts(units, amount_out, round_diff)) return Rc0000;
    code = Rc02_NichtDarstellbar;
  }
  amount_out[0] = '\0';
  std::memcpy(round_diff, "0", 2);
  return code;
}

int16 ConvertAmount(const tMVEB& eb, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff) {
  const RateView rates(eb);
  return ConvertAmount(rates, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out, round_diff);
}

int16 ConvertAmount(const RateView& rates, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff) {
  return ConvertPair(ClassifyPair(rates, ISO_in, ISO_out), dAmount, drate1, drate2, amount_out,
                     round_diff);
}

}  // namespace tarvinel
