// A currency code as a ledger or a host writes it, read by one rule for the
// tool and the handle library.
#pragma once

#include <string_view>

namespace text {

// The letter c upper case, or '\0' when it is none: 'a'-'z' differ from
// 'A'-'Z' in bit 5 alone.
inline char UpperLetter(char c) {
  const auto folded = static_cast<unsigned char>(c & ~0x20);
  return static_cast<unsigned>(folded - 'A') < 26u ? static_cast<char>(folded) : '\0';
}

// A field with blanks or tabs around its code, or of another size.
bool ReadSpacedCurrencyCode(std::string_view field, char (&code)[4]);

// Three letters once the blanks and tabs around them are dropped, taken in
// either case: written upper case into code with its terminator. Anything
// else is refused, code then all NULs. A field of three bytes, as nearly
// every one is, is read here without a call.
inline bool ReadCurrencyCode(std::string_view field, char (&code)[4]) {
  if (field.size() != sizeof code - 1) return ReadSpacedCurrencyCode(field, code);
  const char a = UpperLetter(field[0]), b = UpperLetter(field[1]), c = UpperLetter(field[2]);
  const bool letters = a != '\0' && b != '\0' && c != '\0';
  code[0] = letters ? a : '\0';
  code[1] = letters ? b : '\0';
  code[2] = letters ? c : '\0';
  code[3] = '\0';
  return letters;
}

}  // namespace text
