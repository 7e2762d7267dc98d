#include "text/currency_code.h"

#include <cstring>

namespace text {

bool ReadCurrencyCode(std::string_view field, char (&code)[4]) {
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  std::memset(code, 0, sizeof code);
  if (field.size() != sizeof code - 1) return false;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c >= 'a' && c <= 'z') {
      code[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      code[i] = c;
    } else {
      std::memset(code, 0, sizeof code);
      return false;
    }
  }
  return true;
}

}  // namespace text
