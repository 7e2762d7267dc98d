// The library's output texts as plain decimals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli {

// An integer or decimal text with an optional exponent, written out
// without it, exactly: "5113e-2" -> "51.13", "-13e-2" -> "-0.13",
// "10000000e-10" -> "0.0010000000", "7" -> "7". A negative exponent
// gives as many decimals as it says. nullopt for any other text.
std::optional<std::string> PlainDecimal(std::string_view text);

}  // namespace cli
