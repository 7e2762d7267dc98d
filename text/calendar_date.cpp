/*
 * Checks dates in two layers: the text check makes sure of eight digits, cuts them into year,
 * month and day, and leaves the ranges to the number check.
 */
#include "text/calendar_date.h"

#include "text/digits.h"

namespace text {
namespace {

constexpr int kMonths = 12;
constexpr int kMaxYear = 9999;
constexpr std::size_t kDateLength = 8;

// 1900 is no leap year, 2000 is one.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr int kFebruary = 2;
  return month == kFebruary && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

bool IsCalendarDay(int year, int month, int day) {
  // The month is tested before DaysInMonth runs, because it indexes a table of twelve with month -
  // 1.
  return year >= 1 && year <= kMaxYear && month >= 1 && month <= kMonths && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool IsCalendarDate(std::string_view date) {
  if (date.size() != kDateLength) return false;
  // Number subtracts '0' unchecked, so digits must be assured first.
  for (char c : date) {
    if (!IsDigit(c)) return false;
  }
  return IsCalendarDay(Number(date.substr(0, 4)), Number(date.substr(4, 2)),
                       Number(date.substr(6, 2)));
}

}  // namespace text
