// The steering data of one booking date, read from a file named by its
// path, for one project: the one place where the handle meets the
// steering-data service.
#pragma once

#include <string>

#include "rdmirva/types.h"
#include "tarvinel/loaded_data.h"

namespace handle {

// A load key as tarvinel::ResolveDateKey writes it: eight characters, NUL-padded.
using DateKey = char[tarvinel::kDateTextSize];

// An application name of eight characters and its terminator.
inline constexpr std::size_t kProjectLength = 8;
using ProjectName = char[kProjectLength + 1];

// Runs the service for the key's booking date on the file at path into
// out. Returns 0 or the service's code (out is then not usable).
int16 LoadDate(const std::string& path, const ProjectName& project, const DateKey& key,
               tarvinel::LoadedData& out);

}  // namespace handle
