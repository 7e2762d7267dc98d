// The readable source of a steering-data file, in TOML: a `prefix`, then
// `[[record]]` tables with their `[[record.rate]]` and `[[record.project]]`
// entries, keyed by the names of the file's fields. Dates are TOML local
// dates, rates decimal texts ("1.95583"), flags booleans (true is 'J').
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "steerfile/steerfile.h"

namespace steerfile {

// Where each part of the model stands in the source, for messages.
struct SourceLines {
  std::vector<int> records;
  std::vector<std::vector<int>> rates;     // per record, per entry
  std::vector<std::vector<int>> projects;  // per record, per entry
};

struct Source {
  std::string prefix;
  std::vector<Record> records;
  SourceLines lines;
};

struct SourceError {
  int line = 0;
  std::string message;
};

// The model of the source text, or nullopt with every fault found in
// errors. `name` is used only in the parser's own messages.
std::optional<Source> ReadTomlSource(std::string_view text, std::string_view name,
                                     std::vector<SourceError>& errors);

// The steering-data file the source describes.
std::string BuildSteeringFile(const Source& source);

}  // namespace steerfile
