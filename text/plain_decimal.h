// Numbers written out without an exponent: the conversion's output texts
// ("5113e-2") as a tool or a ledger shows them ("51.13", or "51,13" with a
// decimal comma).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/number_scan.h"

namespace text {

// The most bytes WritePlainDecimal writes for the parts.
std::size_t PlainDecimalLength(const NumberParts& parts);

// The same digits with the point placed by the exponent and leading zeros
// dropped (one stays before the point): "5113e-2" -> "51.13",
// "-5e-2" -> "-0.05", "25e1" -> "250", "-8118804e-10" -> "-0.0008118804".
// A negative exponent gives as many decimals as it says; the sign is kept,
// a negative zero's too. The parts are ungrouped. out has room for
// PlainDecimalLength(parts) bytes; returns the end of the text.
char* WritePlainDecimal(char* out, const NumberParts& parts, char decimal = '.');
void AppendPlainDecimal(std::string& out, const NumberParts& parts, char decimal = '.');

// An exponent larger than this either way is not written out.
inline constexpr std::int64_t kMaxPlainExponent = 64;

// A plain-form number text written out as above; nullopt for any other
// text and for an exponent beyond kMaxPlainExponent.
std::optional<std::string> PlainDecimal(std::string_view text, char decimal = '.');

}  // namespace text
