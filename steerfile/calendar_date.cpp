#include "steerfile/calendar_date.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "rdmirva/records.h"

namespace steerfile {
namespace {

constexpr int kMonths = 12;
constexpr int kMaxYear = 9999;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int kDays[kMonths] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr int kFebruary = 2;
  return month == kFebruary && IsLeapYear(year) ? 29 : kDays[month - 1];
}

static_assert(sizeof(tDate) == kDateLength);

int Number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

template <std::size_t Width>
int Part(std::string_view date, std::size_t offset) {
  return Number(date.substr(offset, Width));
}

template <std::size_t Width>
void AppendPart(std::string& out, int value) {
  std::string digits = std::to_string(value);
  out.append(Width - std::min(Width, digits.size()), '0');
  out += digits;
}

}  // namespace

bool IsCalendarDate(std::string_view date) {
  if (date.size() != kDateLength) return false;
  for (char c : date) {
    if (c < '0' || c > '9') return false;
  }
  const int year = Part<sizeof(tDate::Jahr)>(date, offsetof(tDate, Jahr));
  const int month = Part<sizeof(tDate::Monat)>(date, offsetof(tDate, Monat));
  const int day = Part<sizeof(tDate::Tag)>(date, offsetof(tDate, Tag));
  return year >= 1 && year <= kMaxYear && month >= 1 && month <= kMonths && day >= 1 &&
         day <= DaysInMonth(year, month);
}

std::string DateText(int year, int month, int day) {
  std::string text;
  AppendPart<sizeof(tDate::Jahr)>(text, year);
  AppendPart<sizeof(tDate::Monat)>(text, month);
  AppendPart<sizeof(tDate::Tag)>(text, day);
  return text;
}

std::string DashedDate(std::string_view date) {
  std::string out(date.substr(offsetof(tDate, Jahr), sizeof(tDate::Jahr)));
  out += '-';
  out += date.substr(offsetof(tDate, Monat), sizeof(tDate::Monat));
  out += '-';
  out += date.substr(offsetof(tDate, Tag), sizeof(tDate::Tag));
  return out;
}

}  // namespace steerfile
