// The one way a booking-date text becomes the key of its steering data:
// its first eight characters up to a NUL, NULs behind them, as strncpy
// leaves them; a text that names no date stands for today's local date.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "rdmirva/booking_date.h"
#include "rdmirva/records.h"

namespace tarvinel {

// A date text of eight characters and its terminator.
inline constexpr std::size_t kDateTextSize = sizeof(tDate) + 1;
using DateKey = char[kDateTextSize];

// Cuts text to its key. False when it names no date (its first character
// NUL, or "00000000", "99999999"): the key then holds that cut text, and
// stands for today's date. Reads at most eight bytes of text.
inline bool CutDateKey(std::string_view text, DateKey& key) {
  static_assert(sizeof(std::uint64_t) == sizeof(tDate));
  std::uint64_t word = 0;
  if (!text.empty()) std::memcpy(&word, text.data(), text.size() < 8 ? text.size() : 8);
  if constexpr (std::endian::native == std::endian::little) {
    // The lowest byte flagged is the first NUL (flags above it may be
    // false); the bits below its flag are the bytes before it, and its
    // own, which are zero. Without a NUL the mask keeps every byte.
    constexpr std::uint64_t kLows = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t nul = (word - kLows) & ~word & kHighs;
    word &= (nul & (std::uint64_t{0} - nul)) - 1u;
    std::memcpy(key, &word, sizeof word);
  } else {
    std::memcpy(key, &word, sizeof word);
    const std::size_t length = strnlen(key, sizeof word);
    std::memset(key + length, 0, sizeof word - length);
  }
  key[sizeof word] = '\0';
  tDate packed;
  std::memcpy(&packed, key, sizeof packed);
  return !NamesNoDate(packed);
}

// Today's local date as a key; false when the local time cannot be had.
bool TodayKey(DateKey& key);

// The key of a date text, today's when it names none; false when that
// cannot be had. Reads the text up to a NUL, at most eight characters.
bool ResolveDateKey(const char* date, DateKey& key);

}  // namespace tarvinel
