// Texts as JSON string literals.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The text in double quotes with '"', '\' and control characters escaped.
// Bytes from 0x80 on pass as they are (file names are taken as UTF-8).
std::string JsonString(std::string_view text);

}  // namespace cli
