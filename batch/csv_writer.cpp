/*
 * Appends a value unchanged unless NeedsQuotes finds a special character: with ';' as delimiter,
 * a,b stays bare while a"b becomes "a""b"; an empty value appends nothing.
 */
#include "batch/csv_writer.h"

namespace batch {

bool NeedsQuotes(std::string_view value, char delimiter) {
  for (const char c : value) {
    if (c == delimiter || c == '"' || c == '\n' || c == '\r') return true;
  }
  return false;
}

void AppendCsvField(std::string& out, std::string_view value, char delimiter) {
  if (!NeedsQuotes(value, delimiter)) {
    out.append(value);
    return;
  }
  out.push_back('"');
  for (const char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace batch
