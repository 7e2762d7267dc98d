/*
 * Validates date formats and reads the fields that the inline eight-digit path of ReadDate does
 * not settle. ReadOtherDate walks format and text side by side, with ReadNumber moving the text
 * position; what is left must pass as a time of day, and the numbers as a calendar day, before
 * WriteKey fills the key. The walk relies on a format that CheckDateFormat accepts.
 */
#include "batch/date_format.h"

#include <algorithm>
#include <cstring>

#include "text/calendar_date.h"
#include "text/digits.h"

namespace batch {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Reads between min and max digits at text[at], as many as stand.
bool ReadNumber(std::string_view text, std::size_t& at, std::size_t min, std::size_t max,
                int& value) {
  value = 0;
  std::size_t n = 0;
  while (n < max && at < text.size() && text::IsDigit(text[at])) {
    value = value * 10 + (text[at] - '0');
    ++at;
    ++n;
  }
  // On failure at has still moved past the digits read, so the caller has to give up rather than
  // retry.
  return n >= min;
}

// A time of day as exports write it behind a date: a blank or 'T', then
// digits with ':' (and '.' for fractions of a second).
bool IsTimeOfDay(std::string_view rest) {
  if (rest.empty()) return true;
  if (rest[0] != ' ' && rest[0] != 'T') return false;
  rest = TrimBlanks(rest.substr(1));
  if (rest.empty() || rest.find(':') == std::string_view::npos) return false;
  for (const char c : rest) {
    if (!text::IsDigit(c) && c != ':' && c != '.') return false;
  }
  // The first character must be a digit, so " :30" is refused.
  return text::IsDigit(rest.front());
}

// Needs a year of at most four digits and a month and day of at most two, which the limits given
// to ReadNumber ensure.
void WriteKey(int year, int month, int day, tarvinel::DateKey& key) {
  const int parts[] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10,
                       month / 10,  month % 10,      day / 10,       day % 10};
  for (std::size_t i = 0; i < 8; ++i) key[i] = static_cast<char>('0' + parts[i]);
  key[8] = '\0';
}

}  // namespace

std::string CheckDateFormat(std::string_view format) {
  int year = 0, month = 0, day = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 == format.size()) return "it ends with a lone '%'";
    // Stepping over the character after '%' makes "%%Y" a literal '%' and a plain Y, not a year.
    switch (format[++i]) {
      case 'Y':
        ++year;
        break;
      case 'm':
        ++month;
        break;
      case 'd':
        ++day;
        break;
      case '%':
        break;
      default:
        return std::string("%") + format[i] + " is not one of %Y, %m, %d, %%";
    }
  }
  if (year != 1 || month != 1 || day != 1) return "it needs each of %Y, %m and %d exactly once";
  return "";
}

DateReading ReadOtherDate(std::string_view field, std::string_view format, tarvinel::DateKey& key) {
  // Any return without a date leaves the key all zero bytes, since WriteKey runs only after the
  // last check.
  std::memset(key, 0, sizeof key);
  const std::string_view text = TrimBlanks(field);
  if (text.empty()) return DateReading::kToday;
  // ReadDate has already tried the untrimmed field this way, so only one that lost blanks is tried
  // again.
  if (format == kDefaultDateFormat && text.size() != field.size()) {
    if (const std::optional<DateReading> reading = ReadEightDigitDate(text, key)) return *reading;
  }
  int year = 0, month = 0, day = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] != '%') {
      const char what = format[++i];
      // Day and month take one or two digits where a literal character
      // ends them, else two: "%Y%m%d" reads eight digits and no fewer.
      const bool ended = i + 1 < format.size() && format[i + 1] != '%';
      // Under "%d.%m.%Y", 7.3.2024 reads as day 7, month 3; under "%Y%m%d", 2024037 is refused, as
      // a single digit is left for the day.
      const std::size_t least = ended ? 1 : 2;
      const bool read = what == 'Y'   ? ReadNumber(text, at, 4, 4, year)
                        : what == 'm' ? ReadNumber(text, at, least, 2, month)
                                      : ReadNumber(text, at, least, 2, day);
      if (!read) return DateReading::kRefused;
      continue;
    }
    if (format[i] == '%') ++i;  // %% stands for '%'
    if (at >= text.size() || text[at] != format[i]) return DateReading::kRefused;
    ++at;
  }
  if (!IsTimeOfDay(text.substr(at))) return DateReading::kRefused;
  if (!text::IsCalendarDay(year, month, day)) return DateReading::kRefused;
  WriteKey(year, month, day, key);
  return DateReading::kDate;
}

}  // namespace batch
