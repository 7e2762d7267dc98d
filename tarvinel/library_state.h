// The state the library keeps between calls: one result block and the
// booking date it was loaded for. Shared by every caller; guarded by
// state_mutex.
#pragma once

#include <mutex>

#include "tarvinel/loaded_data.h"

namespace tarvinel {

extern std::mutex state_mutex;

// The steering data of the booking date used_date.
extern LoadedData MV_EB;

// The cache key: the booking date of the last load that succeeded.
extern char used_date[kDateTextSize];

// False until a load succeeds and again after one fails, so that no
// caller's date text can ever match the key of an empty or cleared block.
extern bool fUsedDateValid;

}  // namespace tarvinel
