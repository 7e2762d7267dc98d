/*
 * Puts result codes and the data file in use into words for messages, with a fallback text for
 * codes the return-code table lacks.
 */
#include "cli/result_code_text.h"

#include "cli/data_location.h"
#include "rdmirva/return_codes.h"

namespace cli {

std::string ResultCodeName(int32 code) {
  const ReturnCodeInfo* info = FindReturnCode(code);
  return info != nullptr ? info->name : "unknown";
}

std::string DescribeResultCode(int32 code) {
  const ReturnCodeInfo* info = FindReturnCode(code);
  if (info == nullptr) return std::to_string(code) + ": a code the library does not document";
  return std::to_string(code) + " " + info->name + ": " + info->meaning;
}

std::string DescribeDataFile(const DataLocation& data) {
  // An empty kind adds nothing; any other is appended after the origin, inside the parentheses.
  const std::string kind = NonRegularKind(data.path);
  return "(steering-data file " + data.path.string() + ", " + data.origin +
         (kind.empty() ? "" : ": " + kind + ", not a regular file") + ")";
}

}  // namespace cli
