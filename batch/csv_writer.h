// Writing CSV fields as RFC 4180 asks: a field that holds the delimiter,
// a quote or a line break is quoted, its quotes doubled.
#pragma once

#include <string>
#include <string_view>

namespace batch {

bool NeedsQuotes(std::string_view value, char delimiter);

// Appends value as one field (without a delimiter).
void AppendCsvField(std::string& out, std::string_view value, char delimiter);

}  // namespace batch
