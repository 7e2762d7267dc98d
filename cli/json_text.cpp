/*
 * Escapes text byte by byte into a quoted JSON literal.
 */
#include "cli/json_text.h"

namespace cli {

std::string JsonString(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  constexpr unsigned char kFirstPrintable = 0x20;
  std::string out = "\"";
  for (char c : text) {
    // Unsigned, because a signed char from 0x80 on would be negative and be taken for a control
    // character.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < kFirstPrintable) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

}  // namespace cli
