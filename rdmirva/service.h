// The service entry with its clock handed in, so that the stamp, the today
// path and the phase can be run at any moment, 2038 and later included.
#pragma once

#include <ctime>

#include "rdmirva/rdmirva.h"

// The current calendar time, or (time_t)-1 when there is none.
using CalendarClock = std::time_t (*)();

// MV_LesenMirvaDaten with the time taken from clock. When the clock has no
// time or it cannot be converted to local time, returns 490 with "0490"
// in RetCode, the result block cleared and the booking date untouched.
int32 MV_LesenMirvaDatenMitUhr(tMVSB* ptoMVSB, tDummy* ptoDummy, tMVEB* ptoMVEB,
                               CalendarClock clock);
