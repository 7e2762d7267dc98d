// Which steering-data file the tool uses; the tool hands it down to every
// load as a value.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rdmirva/service.h"

namespace cli {

struct DataLocation {
  std::filesystem::path path;
  // "from --data", "from MIRVA_STEUDAT", "in the current directory", "bundled"
  std::string origin;

  // The file as the loads take it, stamped with the system clock; valid
  // while this location lives.
  SteeringSource source() const { return SteeringSource{path.c_str(), SystemTime}; }
};

// In this order: `option` (the --data value) when given; the environment
// variable MIRVA_STEUDAT when set and not empty; MIRVA.DAT in the current
// directory; MIRVA.DAT beside the executable; ../share/selvaran/MIRVA.DAT
// from the executable's directory. The first two are taken as named,
// the others only when the file exists. nullopt, with every path tried in
// `tried`, when none is there.
std::optional<DataLocation> FindDataFile(const std::string& option,
                                         std::vector<std::filesystem::path>& tried);

// The directory of the running executable; empty when it cannot be had.
std::filesystem::path ExecutableDirectory();

// What the file at path is when it is there and no regular file, which
// the loads refuse (489): "a FIFO", "a socket", "a directory", "a character
// device", "a block device", "not a regular file"; empty otherwise.
std::string NonRegularKind(const std::filesystem::path& path);

// Finds the file. When there is none, says so on stderr with every path tried and ends
// the subcommand (status 2).
DataLocation UseDataFile(const std::string& option);

}  // namespace cli
