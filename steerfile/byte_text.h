// Bytes of a file field written so that a reader sees every one of them:
// the house's byte quoter, and the cut at a field's terminator.
#pragma once

#include <string_view>

#include "text/byte_quote.h"

namespace steerfile {

using text::IsPrintableAscii;
using text::Quoted;
using text::QuotedChar;

// The bytes up to the first NUL.
std::string_view UpToNul(std::string_view bytes);

}  // namespace steerfile
