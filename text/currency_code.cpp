#include "text/currency_code.h"

#include <cstdint>
#include <cstring>

namespace text {
namespace {

// The letter c upper case, or 0 when it is none.
char UpperLetter(char c) {
  const auto folded = static_cast<unsigned char>(c & ~0x20);  // 'a'-'z' to 'A'-'Z'
  return static_cast<unsigned>(folded - 'A') < 26u ? static_cast<char>(folded) : '\0';
}

}  // namespace

bool ReadCurrencyCode(std::string_view field, char (&code)[4]) {
  if (field.size() != sizeof code - 1) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) {
      field.remove_prefix(1);
    }
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
  }
  std::memset(code, 0, sizeof code);
  if (field.size() != sizeof code - 1) return false;
  // Three letters, as nearly every field holds them: all folded first, one
  // test for all.
  const char a = UpperLetter(field[0]), b = UpperLetter(field[1]), c = UpperLetter(field[2]);
  if (a == '\0' || b == '\0' || c == '\0') return false;
  code[0] = a;
  code[1] = b;
  code[2] = c;
  return true;
}

}  // namespace text
