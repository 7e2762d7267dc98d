// Which steering-data file the tool uses, and handing it to the service.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct DataLocation {
  std::filesystem::path path;
  // "from --data", "from MIRVA_STEUDAT", "in the current directory", "bundled"
  std::string origin;
};

// In this order: `option` (the --data value) when given; the environment
// variable MIRVA_STEUDAT when set and not empty; MIRVA.DAT in the current
// directory; MIRVA.DAT beside the executable; ../share/selvaran/MIRVA.DAT
// from the executable's directory. The first two are taken as named,
// the others only when the file exists. nullopt, with every path tried in
// `tried`, when none is there.
std::optional<DataLocation> FindDataFile(const std::string& option,
                                         std::vector<std::filesystem::path>& tried);

// Finds the file and points MIRVA_STEUDAT at it, so that the service reads
// it. When there is none, says so on stderr with every path tried and ends
// the subcommand (status 1).
DataLocation UseDataFile(const std::string& option);

}  // namespace cli
