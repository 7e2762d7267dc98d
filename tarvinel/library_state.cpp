/*
 * Defines the shared cached load, marked invalid at first, and its mutex.
 */
#include "tarvinel/library_state.h"

namespace tarvinel {

std::mutex state_mutex;
LoadedData MV_EB{};
char used_date[kDateTextSize] = "init";
bool fUsedDateValid = false;

}  // namespace tarvinel
