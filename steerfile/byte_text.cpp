#include "steerfile/byte_text.h"

namespace steerfile {
namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';

void AppendEscaped(std::string& out, char c, char quote) {
  switch (c) {
    case '\0':
      out += "\\0";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (c == quote) {
    out += '\\';
    out += c;
  } else if (IsPrintableAscii(c)) {
    out += c;
  } else {
    constexpr char kHex[] = "0123456789abcdef";
    const unsigned char byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xf];
  }
}

}  // namespace

bool IsPrintableAscii(char c) { return c >= kFirstPrintable && c <= kLastPrintable; }

std::string Quoted(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) AppendEscaped(out, c, '"');
  out += '"';
  return out;
}

std::string QuotedChar(char c) {
  std::string out = "'";
  AppendEscaped(out, c, '\'');
  out += '\'';
  return out;
}

std::string_view UpToNul(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace steerfile
