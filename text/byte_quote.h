// Bytes written so that a reader of a terminal sees every one of them:
// fields of a steering-data file, codes from a ledger.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Printable ASCII, blank included.
bool IsPrintableAscii(char c);

enum class ByteEscapes {
  // NUL as \0, CR \r, LF \n, tab \t, '\' and the quote with a backslash,
  // any other byte that is not printable ASCII \xHH.
  kNamed,
  // Every byte that is not printable ASCII, and '\', as \xHH.
  kHex,
};

// Appends the bytes escaped; quote (when not NUL) is written around them
// and escaped inside.
void AppendEscaped(std::string& out, std::string_view bytes, ByteEscapes escapes, char quote);

// The bytes in double quotes, escaped kNamed.
std::string Quoted(std::string_view bytes);

// One byte in single quotes, escaped the same way.
std::string QuotedChar(char c);

}  // namespace text
