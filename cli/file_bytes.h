// Whole input files read into memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace cli {

// Inputs are small (a steering-data file is a few kilobytes); the bound
// keeps a wrong argument such as a device from being read without end.
inline constexpr std::size_t kMaxInputBytes = 64 * 1024 * 1024;

// The bytes of the file, or nullopt with the reason in `error`.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, std::string& error);

}  // namespace cli
