// A currency code as a ledger or a host writes it, read by one rule for the
// tool and the handle library.
#pragma once

#include <string_view>

namespace text {

// Three letters once the blanks and tabs around them are dropped, taken in
// either case: written upper case into code with its terminator. Anything
// else is refused, code then all NULs.
bool ReadCurrencyCode(std::string_view field, char (&code)[4]);

}  // namespace text
