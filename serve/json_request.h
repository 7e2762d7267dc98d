// Request bodies of the local service as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace serve {

// The body as JSON, with every number that is not an integer kept as the
// text it was written in, a JSON string: an amount of 0.1 stays "0.1",
// never the double nearest to it. nullopt, with the parser's message in
// `error`, when the body is no JSON text.
std::optional<nlohmann::json> ParseJsonKeepingNumbers(std::string_view body, std::string& error);

// The value as JSON text and a line feed; bytes that are no UTF-8 (a
// client's, quoted in a message) become U+FFFD instead of an exception.
std::string JsonText(const nlohmann::json& value);

}  // namespace serve
