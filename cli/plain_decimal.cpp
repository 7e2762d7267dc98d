/*
 * Rewrites a number text by moving the decimal point within a string of digits, so no
 * floating-point rounding can alter the value. The text is read once from left to right: sign,
 * digits, point, exponent. The exponent only shifts the count of digits behind the point, and
 * zeros are then padded on whichever side lacks them.
 */
#include "cli/plain_decimal.h"

#include <charconv>
#include <system_error>

namespace cli {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exponents of the texts the library writes are small; this bound keeps
// the written digits few whatever a text says.
constexpr int kMaxExponent = 64;

}  // namespace

std::optional<std::string> PlainDecimal(std::string_view text) {
  std::string sign;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    if (text.front() == '-') sign = "-";
    text.remove_prefix(1);
  }
  std::string digits;
  int places = 0;  // digits behind the point
  std::size_t at = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) digits += text[at];
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && IsDigit(text[at]); ++at) {
      digits += text[at];
      ++places;
    }
  }
  // Refuses "", "-" and "."; "5." and ".5" pass and come out as "5" and "0.5".
  if (digits.empty()) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int exponent = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, exponent);
    // from_chars takes a minus sign itself, so the digit test is what refuses "1e+-5".
    if (first == last || !IsDigit(*first) || error != std::errc() || end != last ||
        exponent > kMaxExponent) {
      return std::nullopt;
    }
    places += negative ? exponent : -exponent;
  } else if (at != text.size()) {
    return std::nullopt;
  }
  // "1.5e3" has digits 15 and places 1 - 3 = -2: two zeros follow, giving 1500.
  if (places < 0) {
    digits.append(static_cast<std::size_t>(-places), '0');
    places = 0;
  }
  const std::size_t fraction = static_cast<std::size_t>(places);
  if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
  // Leading zeros of the whole part go, one stays.
  const std::size_t whole = digits.size() - fraction;
  std::size_t leading = 0;
  while (leading + 1 < whole && digits[leading] == '0') ++leading;
  std::string out = sign;
  out.append(digits, leading, whole - leading);
  if (fraction > 0) {
    out += '.';
    out.append(digits, whole, fraction);
  }
  return out;
}

}  // namespace cli
