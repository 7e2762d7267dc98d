// Booking dates as ledgers write them: a format of %Y (four digits), %m
// and %d (one or two digits) and literal characters, a time of day behind
// the date ignored, and every date checked as a day of the calendar.
#pragma once

#include <string>
#include <string_view>

#include "tarvinel/date_key.h"

namespace batch {

inline constexpr std::string_view kDefaultDateFormat = "%Y%m%d";

// A format holds each of %Y, %m and %d once, and %% for a literal '%'.
// Returns an error text, or an empty one for a usable format.
std::string CheckDateFormat(std::string_view format);

enum class DateReading {
  kDate,    // key holds the date as YYYYMMDD
  kToday,   // no date: empty, or 00000000 / 99999999 under the default format
  kRefused  // not of the format, or no day of the calendar
};

// The year, month and day of the eight digits YYYYMMDD at digits (eight
// bytes readable), or false when one of them is no digit; no calendar check.
bool ReadEightDigits(const char* digits, int& year, int& month, int& day);

// Reads a date field (surrounding blanks ignored) by a checked format.
DateReading ReadDate(std::string_view field, std::string_view format, tarvinel::DateKey& key);

}  // namespace batch
