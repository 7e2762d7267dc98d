// Building the service request for one booking date and loading the
// steering data with it.
#pragma once

#include "rdmirva/records.h"
#include "rdmirva/service.h"
#include "rdmirva/types.h"

// Fills the service block MV_SB for module cModName, steering-data version
// cEbVers (two blanks: any), application cAppName and the eight bytes of
// cBookDate.
void BuildMirvaRequest(const char* cModName, const char* cEbVers, const char* cAppName,
                       const char* cBookDate, tMVSB& MV_SB);

// Fills a service block for module cModName, steering-data version cEbVers
// (two blanks: any), application cAppName and the eight bytes of
// cBookDate, and runs the steering-data service on source into *MV_EB.
int16 iInitializeMirva(const SteeringSource& source, const char* cModName, const char* cEbVers,
                       const char* cAppName, const char* cBookDate, tMVEB* MV_EB);
