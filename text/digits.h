// The one digit test of the house: an ASCII decimal digit, whatever the
// locale says.
#pragma once

namespace text {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace text
