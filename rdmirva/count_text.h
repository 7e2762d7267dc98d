// The decimal count texts of the steering-data file (recLEN, nProjs,
// Ind_letzter_Eintr).
#pragma once

#include "rdmirva/types.h"

// Reads a count the way the decimal-prefix conversion of text does: white
// space " \t\n\v\f\r" skipped, one optional sign, the digits up to the
// first other byte; no digits give 0. Reads nothing at or behind end (a
// count may run on into the fields behind it, but never out of the
// buffer) and saturates at the int32 range. Independent of the locale.
int32 ParseCount(const char* text, const char* end);
