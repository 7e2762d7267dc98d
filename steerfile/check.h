// Faults of a steering-data file that the reader passes over in silence:
// each finding names the record, the entry and the byte offset.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace steerfile {

enum class Severity { kError, kWarning };

enum class EntryKind {
  kFile,     // the file as a whole
  kRecord,   // a record's header or own fields
  kRate,     // rate entry `index` of the record
  kProject,  // project entry `index` of the record
};

struct Finding {
  Severity severity = Severity::kError;
  int record = 0;  // 1 for the first record; 0 for the file as a whole
  EntryKind entry = EntryKind::kFile;
  int index = 0;
  std::size_t offset = 0;  // of the field in the file
  std::string message;
};

std::vector<Finding> CheckSteeringFile(std::string_view file);

// "error: record 1, rate 3, offset 302: ..."
std::string FormatFinding(const Finding& finding);

bool HasErrors(const std::vector<Finding>& findings);

// "2 errors, 1 warning"
std::string SummarizeFindings(const std::vector<Finding>& findings);

}  // namespace steerfile
