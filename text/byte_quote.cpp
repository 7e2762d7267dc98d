/*
 * Turns arbitrary bytes into visible ASCII text. AppendEscaped does the work in one pass and adds
 * to whatever out already holds; Quoted and QuotedChar start from an empty string and call it with
 * the named escapes.
 */
#include "text/byte_quote.h"

namespace text {
namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';

void AppendHex(std::string& out, char c) {
  constexpr char kHex[] = "0123456789abcdef";
  // Without the cast a byte from 0x80 on could be negative, and its shift would index outside
  // kHex.
  const auto byte = static_cast<unsigned char>(c);
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xf];
}

// The name of a byte under kNamed, or nullptr.
const char* NamedEscape(char c) {
  switch (c) {
    case '\0':
      return "\\0";
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\\':
      return "\\\\";
    default:
      return nullptr;
  }
}

}  // namespace

bool IsPrintableAscii(char c) { return c >= kFirstPrintable && c <= kLastPrintable; }

void AppendEscaped(std::string& out, std::string_view bytes, ByteEscapes escapes, char quote) {
  if (quote != '\0') out += quote;
  for (const char c : bytes) {
    // Names come first, so a backslash is doubled here and does not reach the hex branch. A quote
    // character has no name and falls through to the test below.
    if (escapes == ByteEscapes::kNamed) {
      if (const char* name = NamedEscape(c)) {
        out += name;
        continue;
      }
    }
    if (quote != '\0' && c == quote) {
      out += '\\';
      out += c;
    } else if (IsPrintableAscii(c) && c != '\\') {
      out += c;
    } else {
      AppendHex(out, c);
    }
  }
  if (quote != '\0') out += quote;
}

std::string Quoted(std::string_view bytes) {
  std::string out;
  AppendEscaped(out, bytes, ByteEscapes::kNamed, '"');
  return out;
}

std::string QuotedChar(char c) {
  std::string out;
  AppendEscaped(out, std::string_view(&c, 1), ByteEscapes::kNamed, '\'');
  return out;
}

}  // namespace text
