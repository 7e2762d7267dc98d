#include "handle/row_checks.h"

#include <cmath>
#include <cstring>

namespace handle {
namespace {

constexpr std::size_t kCodeLength = 3;
constexpr int kMonths = 12;
constexpr int kMaxYear = 9999;
constexpr int32_t kTodayNumber = 99999999;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr int kFebruary = 2;
  return month == kFebruary && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

bool ReadCode(std::string_view text, char (&code)[4]) {
  if (text.size() != kCodeLength) return false;
  for (std::size_t i = 0; i < kCodeLength; ++i) {
    if (text[i] < 'A' || text[i] > 'Z') return false;
    code[i] = text[i];
  }
  code[kCodeLength] = '\0';
  return true;
}

bool IsCalendarDay(int year, int month, int day) {
  return year >= 1 && year <= kMaxYear && month >= 1 && month <= kMonths && day >= 1 &&
         day <= DaysInMonth(year, month);
}

DateRead ReadDateText(std::string_view text, DateKey& key) {
  if (text.empty() || text == "00000000" || text == "99999999") return DateRead::kToday;
  if (text.size() != sizeof(tDate)) return DateRead::kNotCalendar;
  int32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return DateRead::kNotCalendar;
    number = number * 10 + (c - '0');
  }
  return ReadDateNumber(number, key);
}

DateRead ReadDateNumber(int32_t number, DateKey& key) {
  if (number == 0 || number == kTodayNumber) return DateRead::kToday;
  if (number < 0) return DateRead::kNotCalendar;
  const int year = number / 10000;
  const int month = number / 100 % 100;
  const int day = number % 100;
  if (!IsCalendarDay(year, month, day)) return DateRead::kNotCalendar;
  int32_t rest = number;
  for (int i = static_cast<int>(sizeof(tDate)) - 1; i >= 0; --i) {
    key[i] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  }
  key[sizeof(tDate)] = '\0';
  return DateRead::kDate;
}

int32 CheckRate(double rate) {
  if (!std::isfinite(rate)) return SELVARAN_RATE_NOT_FINITE;
  if (rate < 0) return SELVARAN_RATE_NEGATIVE;
  return SELVARAN_OK;
}

}  // namespace handle
