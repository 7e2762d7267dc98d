// The checks a row passes before it is converted, and the texts and
// numbers of its columns.
#pragma once

#include <cstddef>
#include <string_view>

#include "handle/selvaran_handle.h"
#include "rdmirva/types.h"
#include "tarvinel/date_key.h"

namespace handle {

using tarvinel::DateKey;

// The text of row i of a text column: its bytes up to the first NUL or
// the column's width.
inline std::string_view TextAt(const selvaran_column& column, std::size_t i) {
  const char* first = static_cast<const char*>(column.data) + i * std::size_t(column.width);
  std::size_t n = 0;
  while (n < std::size_t(column.width) && first[n] != '\0') ++n;
  return {first, n};
}

inline double DoubleAt(const selvaran_column& column, std::size_t i) {
  return static_cast<const double*>(column.data)[i];
}

inline int32_t Int32At(const selvaran_column& column, std::size_t i) {
  return static_cast<const int32_t*>(column.data)[i];
}

enum class DateRead {
  kDate,   // key holds the date
  kToday,  // the value stands for today's local date
  kNotCalendar,
};

// A date text YYYYMMDD ("", "00000000", "99999999": today).
DateRead ReadDateText(std::string_view text, DateKey& key);
// A date number YYYYMMDD (0 and 99999999: today).
DateRead ReadDateNumber(int32_t number, DateKey& key);

// A market rate of a double column: 0, or SELVARAN_RATE_NOT_USABLE for a
// negative or non-finite one.
int32 CheckRate(double rate);

}  // namespace handle
