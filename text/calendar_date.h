// Days of the Gregorian calendar, for every date text the house checks:
// the steering data's, the command line's, a ledger's.
#pragma once

#include <string_view>

namespace text {

// A day of the Gregorian calendar, years 1 to 9999.
bool IsCalendarDay(int year, int month, int day);

// Eight digits YYYYMMDD naming such a day.
bool IsCalendarDate(std::string_view date);

}  // namespace text
