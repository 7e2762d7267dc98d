/*
 * Reads booking dates and market rates for one row. Texts and numbers share one path: a text is
 * turned into a number, and the calendar check and the key are made there.
 */
#include "handle/row_checks.h"

#include <cmath>
#include <cstring>

#include "text/calendar_date.h"

namespace handle {
namespace {

constexpr int32_t kTodayNumber = 99999999;

}  // namespace

DateRead ReadDateText(std::string_view text, DateKey& key) {
  if (text.empty() || text == "00000000" || text == "99999999") return DateRead::kToday;
  if (text.size() != sizeof(tDate)) return DateRead::kNotCalendar;
  int32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return DateRead::kNotCalendar;
    number = number * 10 + (c - '0');
  }
  // Eight digits reach at most 99999999, so the sum cannot overflow.
  return ReadDateNumber(number, key);
}

DateRead ReadDateNumber(int32_t number, DateKey& key) {
  if (number == 0 || number == kTodayNumber) return DateRead::kToday;
  if (number < 0) return DateRead::kNotCalendar;
  const int year = number / 10000;
  const int month = number / 100 % 100;
  const int day = number % 100;
  if (!text::IsCalendarDay(year, month, day)) return DateRead::kNotCalendar;
  // Filling from the last digit back pads short years with zeros: 9991231 becomes "09991231".
  int32_t rest = number;
  for (int i = static_cast<int>(sizeof(tDate)) - 1; i >= 0; --i) {
    key[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  key[sizeof(tDate)] = '\0';
  return DateRead::kDate;
}

int32 CheckRate(double rate) {
  // NaN and infinities fail isfinite; -0.0 passes as zero.
  return std::isfinite(rate) && rate >= 0 ? int32{SELVARAN_OK} : int32{SELVARAN_RATE_NOT_USABLE};
}

}  // namespace handle
