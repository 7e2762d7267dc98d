// Rates as decimal texts ("1.95583") and as the file's rate text
// Kurs_s4p7 (sign, four integer digits, seven decimals: "+00019558300").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "rdmirva/records.h"

namespace steerfile {

inline constexpr std::size_t kKursIntegerDigits = sizeof(taDez4p7::Before);
inline constexpr std::size_t kKursFractionDigits = sizeof(taDez4p7::After);
inline constexpr std::size_t kKursDigits = kKursIntegerDigits + kKursFractionDigits;
inline constexpr std::size_t kKursTextLength = sizeof(taDez4p7::Sign) + kKursDigits;
static_assert(offsetof(taDez4p7, ONull) == kKursTextLength);

// Official rates carry six significant figures; more in a table is a fault.
inline constexpr int kMaxSignificantFigures = 6;

// The rate text of a positive decimal rate: optional '+', digits, optional
// '.' and digits. Leading zeros and trailing decimal zeros do not count
// against the four and seven places. nullopt, with the reason in why, for
// anything else, a zero rate and a rate that does not fit.
std::optional<std::string> KursFromDecimal(std::string_view decimal, std::string& why);

// A sign ('+' or '-') and eleven digits.
bool IsKursText(std::string_view kurs);

// The value of a rate text as a plain decimal ("+00019558300" -> "1.95583",
// "+00010000000" -> "1"); nullopt when the text is not a sign and eleven
// digits.
std::optional<std::string> DecimalFromKurs(std::string_view kurs);

// The digits from the first to the last non-zero one of a rate text's
// eleven digits: 5 for "+03407500000" (340.75), 0 for the zero rate.
// Requires IsKursText(kurs).
int SignificantFigures(std::string_view kurs);

}  // namespace steerfile
