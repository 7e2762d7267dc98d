// Output files that appear whole or not at all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cli {

// Writes `bytes` to a temporary file in the target's directory, syncs and
// closes it, and renames it to `path`. On any failure the temporary file
// is removed and an existing file at `path` stays as it was. An existing
// target that is not a regular file (a device, a directory) is refused,
// since the rename would replace it. Returns "" or what went wrong.
std::string WriteReplacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace cli
