// The two result texts of a conversion from an exact value: the amount
// rounded to the target's unit and the part the rounding cut off, in the
// forms the double path writes.
#pragma once

#include "exact/scaled.h"

namespace exact {

// Writes amount_out ("[-]digits", with "e-2" when it counts hundredths,
// i.e. decimals == 2) and round_diff ("[-]digits" of 10^-10 units and
// "e-10") for v rounded to `decimals` places (0 or 2), halves away from
// zero. A negative value keeps its sign when it rounds to zero ("-0e-2");
// the cut-off part is negative when the rounding raised the value, and
// "0e-10" when nothing was cut off. Writes nothing and returns false when
// a text would not fit `capacity` bytes with its terminator.
bool WriteOutputTexts(const Scaled& v, int decimals, char* amount_out, char* round_diff,
                      std::size_t capacity);

}  // namespace exact
