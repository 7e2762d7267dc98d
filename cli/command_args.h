// Checks of the command line's values before they reach the library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "exact/output_texts.h"

namespace cli {

// The whole text a decimal number: optional sign, digits with an optional
// decimal point, optional exponent ("100", "-0.5", "1e3"). Read without
// the locale. nullopt for anything else and for a value out of the
// double range.
std::optional<double> ParseDecimalArgument(std::string_view text);

// Empty (today), or eight digits naming a calendar date; "00000000" and
// "99999999" also stand for today, as the library takes them.
bool IsDateArgument(std::string_view text);

// Three capital letters.
bool IsCurrencyCode(std::string_view text);

// --rounding: "half-away" or "bg-payments", the latter for the exact engine
// and, where the command line fixes the pair (from, to not empty), for BGN
// to EUR only. Refuses anything else as RefuseArgument does.
exact::Rounding RoundingArgument(const std::string& text, bool exact_engine, std::string_view from,
                                 std::string_view to);

// Writes an error naming the option and its value to stderr and ends the
// subcommand with the usage status.
[[noreturn]] void RefuseArgument(std::string_view name, std::string_view value,
                                 std::string_view expected);

}  // namespace cli
