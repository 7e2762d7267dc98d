// Result codes of the library in words.
#pragma once

#include <string>

#include "rdmirva/types.h"

namespace cli {

// "489 Rc03_DateiFehler: the steering-data file cannot be opened"
std::string DescribeResultCode(int32 code);

// The code's name, or "unknown".
std::string ResultCodeName(int32 code);

struct DataLocation;

// "(steering-data file /x/MIRVA.DAT, from --data)"
std::string DescribeDataFile(const DataLocation& data);

}  // namespace cli
