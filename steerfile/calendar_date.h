// Dates of the steering-data file: eight digits YYYYMMDD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/calendar_date.h"

namespace steerfile {

inline constexpr std::size_t kDateLength = 8;

// Eight digits naming a day of the Gregorian calendar, years 0001 to 9999.
using text::IsCalendarDate;

// The eight-digit text of a calendar date.
std::string DateText(int year, int month, int day);

// YYYYMMDD as YYYY-MM-DD. Requires eight characters.
std::string DashedDate(std::string_view date);

}  // namespace steerfile
