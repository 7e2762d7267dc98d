#include "batch/date_format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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
  return text::IsDigit(rest.front());
}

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

bool ReadEightDigits(const char* digits, int& year, int& month, int& day) {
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

DateReading ReadDate(std::string_view field, std::string_view format, tarvinel::DateKey& key) {
  std::memset(key, 0, sizeof key);
  const std::string_view text = TrimBlanks(field);
  if (text.empty()) return DateReading::kToday;
  const bool default_format = format == kDefaultDateFormat;
  int year = 0, month = 0, day = 0;
  constexpr std::size_t kDigits = sizeof(tarvinel::DateKey) - 1;
  if (default_format && text.size() == kDigits && ReadEightDigits(text.data(), year, month, day)) {
    // The default format as most ledgers hold it, read for every row: the
    // eight digits are the key. The same reading as the loop below; the
    // two dates that stand for none are told by their numbers.
    if ((year == 0 && month == 0 && day == 0) || (year == 9999 && month == 99 && day == 99)) {
      return DateReading::kToday;
    }
    if (!text::IsCalendarDay(year, month, day)) return DateReading::kRefused;
    std::memcpy(key, text.data(), kDigits);
    return DateReading::kDate;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] != '%') {
      const char what = format[++i];
      // Day and month take one or two digits where a literal character
      // ends them, else two: "%Y%m%d" reads eight digits and no fewer.
      const bool ended = i + 1 < format.size() && format[i + 1] != '%';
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
