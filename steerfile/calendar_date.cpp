/*
 * Writes dates as digits or with dashes, taking the place and width of each part from the record
 * type tDate.
 */
#include "steerfile/calendar_date.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "rdmirva/records.h"

namespace steerfile {
namespace {

static_assert(sizeof(tDate) == kDateLength);

// Pads with zeros on the left to Width characters, so month 3 becomes 03. A longer number is
// appended whole, as std::min keeps the subtraction from wrapping.
template <std::size_t Width>
void AppendPart(std::string& out, int value) {
  std::string digits = std::to_string(value);
  out.append(Width - std::min(Width, digits.size()), '0');
  out += digits;
}

}  // namespace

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
