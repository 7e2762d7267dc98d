// Booking dates as ledgers write them: a format of %Y (four digits), %m
// and %d (one or two digits) and literal characters, a time of day behind
// the date ignored, and every date checked as a day of the calendar.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tarvinel/date_key.h"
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

// Reads a date field (surrounding blanks ignored) by a checked format.
DateReading ReadDate(std::string_view field, std::string_view format, tarvinel::DateKey& key);

}  // namespace batch
