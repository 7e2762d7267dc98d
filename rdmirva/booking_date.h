// What a booking date names.
#pragma once

#include <cstring>

#include "rdmirva/records.h"

// A booking date names no date, and so stands for today, when its first
// byte is NUL or it reads "00000000" or "99999999".
inline bool NamesNoDate(const tDate& date) {
  return date.Jahr[0] == '\0' || std::memcmp(&date, "00000000", sizeof date) == 0 ||
         std::memcmp(&date, "99999999", sizeof date) == 0;
}
