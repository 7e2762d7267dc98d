// Bytes of a file field written so that a reader sees every one of them.
#pragma once

#include <string>
#include <string_view>

namespace steerfile {

// The bytes in double quotes; printable ASCII as it stands, '"' and '\' with a
// backslash, NUL as \0, CR \r, LF \n, tab \t, any other byte \xHH.
std::string Quoted(std::string_view bytes);

// One byte in single quotes, escaped the same way.
std::string QuotedChar(char c);

// The bytes up to the first NUL.
std::string_view UpToNul(std::string_view bytes);

// Printable ASCII, blank included.
bool IsPrintableAscii(char c);

}  // namespace steerfile
