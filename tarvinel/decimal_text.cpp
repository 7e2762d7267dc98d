#include "tarvinel/decimal_text.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace tarvinel {
namespace {

// The largest double has 309 integer digits; with a point and up to
// kMaxDecimals + 1 decimals its text fits.
constexpr std::size_t kScratch = 400;

// x lies exactly halfway between two neighbours at `decimals` places when
// x = (2k+1) / (2 * 10^decimals). For a double (m * 2^e), the odd factor 5^d
// does not change integrality or parity, so the test is that x * 2^(d+1)
// is an odd integer; the scaling by a power of two is exact.
bool IsHalfway(double x, int decimals) {
  const double scaled = std::ldexp(x, decimals + 1);
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 0x1p53) return false;
  return scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) != 0.0;
}

// Adds one unit in the last place to the digits of text[0, length), which
// may hold a decimal point. Returns false when the carry runs out of digits.
bool IncrementDigits(char* text, std::size_t length) {
  for (std::size_t i = length; i > 0; --i) {
    char& c = text[i - 1];
    if (c == '.') continue;
    if (c != '9') {
      ++c;
      return true;
    }
    c = '0';
  }
  return false;
}

}  // namespace

double RoundToThousandthsByText(double x) {
  if (!std::isfinite(x)) return x;
  char text[kScratch];
  const int length = FormatFixed(x, 3, text, sizeof text);
  return ParseDecimalPrefix(text, text + length);
}

double RoundToThousandthsSlowly(double x) {
  constexpr double kScale = 1000.0;
  const double p = x * kScale;
  if (!(std::fabs(p) < kExactScaledLimit)) return RoundToThousandthsByText(x);
  // x * 1000 is exactly p + e; round(p) decides unless p is a tie, where
  // the sign of e says on which side of the half the exact value lies.
  double k = RoundToInteger(p);
  const double diff = p - k;
  if (diff == -0.5 || diff == 0.5) {
    const double e = std::fma(x, kScale, -p);
    if (diff == -0.5 && e < 0.0) k -= 1.0;
    if (diff == 0.5 && e > 0.0) k += 1.0;
  }
  return std::copysign(k / kScale, x);
}

int FormatFixed(double x, int decimals, char* out, std::size_t capacity) {
  // Digits of the magnitude, with room in front for a carry into a new digit.
  assert(decimals >= 0 && decimals <= kMaxDecimals);
  char text[kScratch];
  char* begin = text + 1;
  const double magnitude = std::fabs(x);
  std::size_t length;
  if (IsHalfway(magnitude, decimals)) {
    // A tie has exactly one decimal more, a 5: drop it (and the point when
    // no decimals are kept), then round the magnitude up.
    const auto result =
        std::to_chars(begin, text + sizeof text, magnitude, std::chars_format::fixed, decimals + 1);
    length = static_cast<std::size_t>(result.ptr - begin) - (decimals == 0 ? 2 : 1);
    if (!IncrementDigits(begin, length)) {
      *--begin = '1';
      ++length;
    }
  } else {
    const auto result =
        std::to_chars(begin, text + sizeof text, magnitude, std::chars_format::fixed, decimals);
    length = static_cast<std::size_t>(result.ptr - begin);
  }
  // The sign is kept for every negative value, zero included, as "%.0f"
  // prints -0.4 as "-0".
  const bool negative = std::signbit(x);
  const std::size_t total = length + (negative ? 1 : 0);
  if (total + 1 > capacity) return -1;
  char* p = out;
  if (negative) *p++ = '-';
  std::memcpy(p, begin, length);
  p[length] = '\0';
  return static_cast<int>(total);
}

int FormatInteger(double integral, char* out, std::size_t capacity) {
  assert(integral == std::trunc(integral));
  if (!(std::fabs(integral) < kSmallInteger)) return FormatFixed(integral, 0, out, capacity);
  // Written in place when it cannot fail to fit, so nothing is half-written.
  char text[kSmallIntegerText];
  char* const begin = capacity >= kSmallIntegerText ? out : text;
  char* const end = WriteSmallInteger(integral, begin);
  const auto length = static_cast<std::size_t>(end - begin);
  if (length + 1 > capacity) return -1;
  *end = '\0';
  if (begin != out) std::memcpy(out, text, length + 1);
  return static_cast<int>(length);
}

double ParseDecimalPrefix(const char* first, const char* last) {
  const char* p = first;
  while (p != last && std::strchr(" \t\n\v\f\r", *p) != nullptr && *p != '\0') ++p;
  bool negative = false;
  if (p != last && (*p == '+' || *p == '-')) {
    negative = (*p == '-');
    ++p;
  }
  // from_chars takes no sign of its own here: "+-5" is not a number.
  if (p == last || *p == '+' || *p == '-') return negative ? -0.0 : 0.0;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(p, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Tell overflow from underflow by the sign of the exponent.
    const char* e = p;
    while (e != end && *e != 'e' && *e != 'E') ++e;
    const bool underflow = (e != end && e + 1 != end && e[1] == '-');
    value = underflow ? 0.0 : HUGE_VAL;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace tarvinel
