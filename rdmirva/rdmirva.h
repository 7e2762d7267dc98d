// The steering-data service: its records, its result codes and its entry.
#pragma once

#include "rdmirva/records.h"
#include "rdmirva/return_codes.h"
#include "rdmirva/types.h"

// Reads the steering-data file into *ptoMVEB for the request in *ptoMVSB:
// the rate table, the record's fields and the selected project, stamped
// with the local time and phased for the booking date. Returns a code of
// kReturnCodes and writes its text into ptoMVSB->SBF.RetCode (but for 403).
// ptoDummy is neither read nor written and may be null.
int32 MV_LesenMirvaDaten(tMVSB* ptoMVSB, tDummy* ptoDummy, tMVEB* ptoMVEB);
