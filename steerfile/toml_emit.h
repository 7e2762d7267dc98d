// A steering-data file written back as its TOML source.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace steerfile {

// The source that builds exactly the bytes of `file`, or nullopt, with the
// reason in why, when the file holds anything the source form does not
// keep (a broken count, a rate or date the source refuses, stray bytes).
std::optional<std::string> EmitTomlSource(std::string_view file, std::string& why);

}  // namespace steerfile
