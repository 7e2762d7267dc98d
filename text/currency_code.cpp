/*
 * Trims blanks and tabs, then hands three remaining bytes to the inline reader.
 */
#include "text/currency_code.h"

#include <cstring>

namespace text {

bool ReadSpacedCurrencyCode(std::string_view field, char (&code)[4]) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  // ReadCurrencyCode sends other sizes here, so passing one back would recurse endlessly.
  if (field.size() != sizeof code - 1) {
    std::memset(code, 0, sizeof code);
    return false;
  }
  return ReadCurrencyCode(field, code);
}

}  // namespace text
