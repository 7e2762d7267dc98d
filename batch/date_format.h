// Booking dates as ledgers write them: a format of %Y (four digits), %m
// and %d (one or two digits) and literal characters, a time of day behind
// the date ignored, and every date checked as a day of the calendar.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "tarvinel/date_key.h"
#include "text/calendar_date.h"
#include "text/digits.h"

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
inline bool ReadEightDigits(const char* digits, int& year, int& month, int& day) {
  if constexpr (std::endian::native != std::endian::little) {
    int values[8];
    for (std::size_t i = 0; i < 8; ++i) {
      if (!text::IsDigit(digits[i])) return false;
      values[i] = digits[i] - '0';
    }
    year = ((values[0] * 10 + values[1]) * 10 + values[2]) * 10 + values[3];
    month = values[4] * 10 + values[5];
    day = values[6] * 10 + values[7];
    return true;
  } else {
    // The eight bytes as one word, the first in its lowest byte. A byte is
    // a digit when its high half is 3 and stays 3 with 6 added (no carry
    // crosses bytes once every high half is 3).
    constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
    constexpr std::uint64_t kHighHalves = 0xF0 * kEveryByte;
    std::uint64_t word;
    std::memcpy(&word, digits, sizeof word);
    if ((word & kHighHalves) != 0x30 * kEveryByte ||
        ((word + 6 * kEveryByte) & kHighHalves) != 0x30 * kEveryByte) {
      return false;
    }
    // Each even byte of pairs: its digit and the next one as a number
    // below 100, so no byte carries into the next.
    const std::uint64_t values = word - 0x30 * kEveryByte;
    const std::uint64_t pairs = values * 10 + (values >> 8);
    year = static_cast<int>(pairs & 0xFF) * 100 + static_cast<int>((pairs >> 16) & 0xFF);
    month = static_cast<int>((pairs >> 32) & 0xFF);
    day = static_cast<int>((pairs >> 48) & 0xFF);
    return true;
  }
}

// Each calendar date of 1900 to 2099, the ones ledgers hold, has a place in
// a small table: twelve months of 31 days to a year (the row's date data
// are found there). Other dates have none, kNoDayIndex.
inline constexpr int kFirstIndexYear = 1900;
inline constexpr int kIndexYears = 200;
inline constexpr std::size_t kDayIndexes = std::size_t{kIndexYears} * 12 * 31;
inline constexpr std::int32_t kNoDayIndex = -1;
inline std::int32_t DayIndex(int year, int month, int day) {
  if (static_cast<unsigned>(year - kFirstIndexYear) >= unsigned{kIndexYears} ||
      static_cast<unsigned>(month - 1) >= 12u || static_cast<unsigned>(day - 1) >= 31u) {
    return kNoDayIndex;
  }
  return ((year - kFirstIndexYear) * 12 + month - 1) * 31 + day - 1;
}

// Eight digits under the default format, as most ledgers hold their dates
// and read for every row: the digits are the key. The same reading as the
// general one; the two dates that stand for none are told by their numbers.
// key is written in full, and index with a date's DayIndex when given;
// nullopt, nothing written, for a text of other bytes.
inline std::optional<DateReading> ReadEightDigitDate(std::string_view text, tarvinel::DateKey& key,
                                                     std::int32_t* index = nullptr) {
  constexpr std::size_t kDigits = sizeof(tarvinel::DateKey) - 1;
  int year = 0, month = 0, day = 0;
  if (text.size() != kDigits || !ReadEightDigits(text.data(), year, month, day)) {
    return std::nullopt;
  }
  // Days 1 to 28 of every month of years 1 to 9999 are calendar days.
  const bool early_day =
      year >= 1 && static_cast<unsigned>(month - 1) < 12u && static_cast<unsigned>(day - 1) < 28u;
  if (!early_day) {
    const bool none =
        (year == 0 && month == 0 && day == 0) || (year == 9999 && month == 99 && day == 99);
    if (none || !text::IsCalendarDay(year, month, day)) {
      std::memset(key, 0, sizeof key);
      return none ? DateReading::kToday : DateReading::kRefused;
    }
  }
  std::memcpy(key, text.data(), kDigits);
  key[kDigits] = '\0';
  if (index != nullptr) *index = DayIndex(year, month, day);
  return DateReading::kDate;
}

// Every other field and format: blanks around the date, a time behind it.
DateReading ReadOtherDate(std::string_view field, std::string_view format, tarvinel::DateKey& key);

// Reads a date field (surrounding blanks ignored) by a checked format.
// index, when given, receives the DayIndex of a date read on the way of
// eight plain digits, else kNoDayIndex (the key then tells it).
inline DateReading ReadDate(std::string_view field, std::string_view format, tarvinel::DateKey& key,
                            std::int32_t* index = nullptr) {
  if (index != nullptr) *index = kNoDayIndex;
  if (format == kDefaultDateFormat) {
    if (const std::optional<DateReading> reading = ReadEightDigitDate(field, key, index)) {
      return *reading;
    }
  }
  return ReadOtherDate(field, format, key);
}

}  // namespace batch
