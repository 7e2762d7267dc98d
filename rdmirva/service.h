// The service entry with its source handed in: the steering-data file as a
// path, so that a caller names the file it means instead of going through
// the environment, and the clock, so that the stamp, the today path and the
// phase can be run at any moment, 2038 and later included.
#pragma once

#include <sys/stat.h>

#include <ctime>

#include "rdmirva/rdmirva.h"

// The current calendar time, or (time_t)-1 when there is none.
using CalendarClock = std::time_t (*)();

// Where a load reads from: the steering-data file and the clock of its stamp.
struct SteeringSource {
  const char* path;
  CalendarClock clock;
};

// The current time of the system clock.
std::time_t SystemTime();

// The file MV_LesenMirvaDaten reads: the value of MIRVA_STEUDAT when the
// variable is defined (even empty), else "MIRVA.DAT" in the current
// directory. Reads the environment at each call.
const char* SteeringFileFromEnvironment();

// MV_LesenMirvaDaten on the file source.path with the time taken from
// source.clock (null: the system clock). A null path is a file that cannot be
// opened (489).
int32 MV_LesenMirvaDatenAusQuelle(tMVSB* ptoMVSB, tDummy* ptoDummy, tMVEB* ptoMVEB,
                                  const SteeringSource& source);

// The two halves of MV_LesenMirvaDatenAusQuelle, for a caller that reads
// the file once and phases its block for many booking dates.
//
// The first checks the request and reads the file at path into *ptoMVEB
// (cleared first). Returns the code; phased is true when the service goes
// on with the second half, false when the code is final. The file must be
// a regular file: anything else (a directory, a FIFO, a socket, a device)
// is one that cannot be opened (489), and the open never blocks. status,
// when not null, receives what fstat says of the file read (all zero when
// none was opened).
int32 MV_LesenMirvaDatei(tMVSB* ptoMVSB, tMVEB* ptoMVEB, const char* path, bool& phased,
                         struct stat* status);

// The second stamps the block with clock's time (null: the system clock)
// and phases it for the booking date of *ptoMVSB. Returns rc, the first
// half's code, or 490 when the clock has no local time.
int32 MV_StempelnUndPhasen(tMVSB* ptoMVSB, tMVEB* ptoMVEB, CalendarClock clock, int32 rc);

// MV_LesenMirvaDaten with the time taken from clock. When the clock has no
// time or it cannot be converted to local time, returns 490 with "0490"
// in RetCode, the result block cleared and the booking date untouched
// (the same for MV_LesenMirvaDatenAusQuelle).
int32 MV_LesenMirvaDatenMitUhr(tMVSB* ptoMVSB, tDummy* ptoDummy, tMVEB* ptoMVEB,
                               CalendarClock clock);
