/*
 * Converts rates between decimal text and the fixed field form: a sign, then integer and fraction
 * digits without a point. It works on characters alone, so nothing is rounded; a number that does
 * not fit is refused with a reason.
 */
#include "steerfile/rate_text.h"

#include <cassert>

#include "text/digits.h"

namespace steerfile {
namespace {

using text::IsDigit;

// Empty text is refused, so callers that allow an empty part test for that themselves.
bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return !text.empty();
}

std::string_view StripLeading(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  return text;
}

std::string_view StripTrailing(std::string_view text, char c) {
  while (!text.empty() && text.back() == c) text.remove_suffix(1);
  return text;
}

}  // namespace

// Sets `why` only on failure. "1.95583" splits into "1" and "95583", which are padded outwards to
// "0001" and "9558300", giving "+00019558300". A minus sign is refused as malformed.
std::optional<std::string> KursFromDecimal(std::string_view decimal, std::string& why) {
  std::string_view text = decimal;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // Either side of the point may be missing, but not both: "5." and ".5" pass, "." does not.
  const bool well_formed = (whole.empty() || AllDigits(whole)) &&
                           (fraction.empty() || AllDigits(fraction)) &&
                           (!whole.empty() || !fraction.empty());
  if (!well_formed) {
    why = "is not a decimal number (digits with an optional '.')";
    return std::nullopt;
  }
  // Stripped before the widths are tested, so zeros that add nothing cannot make a number too
  // long: "00001.50" is taken as 1.5.
  whole = StripLeading(whole, '0');
  fraction = StripTrailing(fraction, '0');
  if (whole.empty() && fraction.empty()) {
    why = "is zero; a fixed rate must be greater than zero";
    return std::nullopt;
  }
  if (whole.size() > kKursIntegerDigits) {
    why = "has more than " + std::to_string(kKursIntegerDigits) + " integer digits";
    return std::nullopt;
  }
  if (fraction.size() > kKursFractionDigits) {
    why = "has more than " + std::to_string(kKursFractionDigits) + " decimals";
    return std::nullopt;
  }
  std::string kurs = "+";
  // The size tests above keep this subtraction, and the one for the fraction, from wrapping.
  kurs.append(kKursIntegerDigits - whole.size(), '0');
  kurs += whole;
  kurs += fraction;
  kurs.append(kKursFractionDigits - fraction.size(), '0');
  return kurs;
}

bool IsKursText(std::string_view kurs) {
  return kurs.size() == kKursTextLength && (kurs.front() == '+' || kurs.front() == '-') &&
         AllDigits(kurs.substr(1));
}

std::optional<std::string> DecimalFromKurs(std::string_view kurs) {
  if (!IsKursText(kurs)) return std::nullopt;
  const std::string_view digits = kurs.substr(1);
  std::string_view whole = StripLeading(digits.substr(0, kKursIntegerDigits), '0');
  const std::string_view fraction = StripTrailing(digits.substr(kKursIntegerDigits), '0');
  std::string out;
  // Zero is written without a sign, which callers rely on when they look for '-' to find negative
  // rates.
  if (kurs.front() == '-' && (!whole.empty() || !fraction.empty())) out += '-';
  out += whole.empty() ? std::string_view("0") : whole;
  if (!fraction.empty()) {
    out += '.';
    out += fraction;
  }
  return out;
}

// Zeros at both ends do not count, even ones that were written on purpose: 340.750 has five
// figures, 100 has one and zero has none. Zeros between other digits do count.
int SignificantFigures(std::string_view kurs) {
  assert(IsKursText(kurs));
  const std::string_view digits = StripTrailing(StripLeading(kurs.substr(1), '0'), '0');
  return static_cast<int>(digits.size());
}

}  // namespace steerfile
