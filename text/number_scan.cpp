#include "text/number_scan.h"

#include <algorithm>
#include <cstring>

#include "text/digits.h"

namespace text {
namespace {

constexpr std::size_t kGroupDigits = 3;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The digits at `at`, taken into value (which wraps beyond 19 digits:
// the caller keeps it only for fewer).
std::size_t SkipDigits(std::string_view text, std::size_t at, std::uint64_t& value) {
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  return at;
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view piece) {
  return !piece.empty() && text.size() - at >= piece.size() &&
         text.compare(at, piece.size(), piece) == 0;
}

// The integer digits at `at`, grouped by the separator where it stands.
// Returns the end, or npos for a grouping that is not in threes.
std::size_t ScanInteger(std::string_view text, std::size_t at, std::string_view thousands,
                        bool& grouped, std::uint64_t& value, std::size_t& digits) {
  const std::size_t first_end = SkipDigits(text, at, value);
  digits = first_end - at;
  if (!StartsWith(text, first_end, thousands)) return first_end;
  const std::size_t first_group = first_end - at;
  if (first_group == 0 || first_group > kGroupDigits) return std::string_view::npos;
  grouped = true;
  std::size_t p = first_end;
  while (StartsWith(text, p, thousands)) {
    const std::size_t group = p + thousands.size();
    const std::size_t group_end = SkipDigits(text, group, value);
    if (group_end - group != kGroupDigits) return std::string_view::npos;
    digits += kGroupDigits;
    p = group_end;
  }
  return p;
}

// Exponent digits at `at` (behind the letter and its sign), clamped.
std::size_t ScanExponentDigits(std::string_view text, std::size_t at, std::int64_t& value) {
  value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = std::min<std::int64_t>(value * 10 + (text[at] - '0'), kExponentClamp);
  }
  return at;
}

// The mantissa and exponent of text from `at` on. Returns the end of what
// forms the number; npos when the mantissa has no digit or its grouping is
// off. With whole_exponent, a letter without digits ends nothing: the
// caller then sees the letter left over.
std::size_t ScanBody(std::string_view text, std::size_t at, const NumberForm& form,
                     NumberParts& parts) {
  std::uint64_t value = 0;
  std::size_t digits = 0;
  const std::size_t integer_end =
      ScanInteger(text, at, form.thousands, parts.grouped, value, digits);
  if (integer_end == std::string_view::npos) return integer_end;
  parts.integer = text.substr(at, integer_end - at);
  std::size_t p = integer_end;
  if (p < text.size() && text[p] == form.decimal) {
    const std::size_t fraction_end = SkipDigits(text, p + 1, value);
    parts.fraction = text.substr(p + 1, fraction_end - p - 1);
    digits += parts.fraction.size();
    p = fraction_end;
  }
  if (parts.integer.empty() && parts.fraction.empty()) return std::string_view::npos;
  if (digits <= kSignificandDigits) {
    parts.has_significand = true;
    parts.significand = value;
  }
  if (form.exponent && p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    std::size_t q = p + 1;
    bool negative = false;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) negative = text[q++] == '-';
    if (q < text.size() && IsDigit(text[q])) {
      std::int64_t exponent = 0;
      p = ScanExponentDigits(text, q, exponent);
      parts.exponent = negative ? -exponent : exponent;
    }
  }
  return p;
}

}  // namespace

std::optional<std::int64_t> LeadingPower(const NumberParts& parts) {
  // Digits behind the first significant one, separators of groups left out.
  std::int64_t behind = -1;
  for (const std::string_view digits : {parts.integer, parts.fraction}) {
    for (const char c : digits) {
      if (!IsDigit(c)) continue;
      if (behind >= 0 || c != '0') ++behind;
    }
  }
  if (behind < 0) return std::nullopt;
  return behind + parts.exponent - static_cast<std::int64_t>(parts.fraction.size());
}

bool ScanNumber(std::string_view text, NumberParts& parts, const NumberForm& form) {
  parts = NumberParts{};
  std::string_view body = form.surrounding_blanks ? TrimBlanks(text) : text;
  bool accounting_negative = false;
  if (form.accounting_negatives && body.size() > 1) {
    if (body.front() == '(' && body.back() == ')') {
      body = body.substr(1, body.size() - 2);
      if (form.surrounding_blanks) body = TrimBlanks(body);
      accounting_negative = true;
    } else if (body.back() == '-') {
      body.remove_suffix(1);
      if (form.surrounding_blanks) body = TrimBlanks(body);
      accounting_negative = true;
    }
  }
  std::size_t at = 0;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    // One sign only: "-(5)" and "-5-" say nothing a reader could trust.
    if (accounting_negative) return false;
    parts.negative = body[0] == '-';
    at = 1;
  }
  parts.negative = parts.negative || accounting_negative;
  if (ScanBody(body, at, form, parts) != body.size()) return false;
  parts.length = text.size();
  return true;
}

bool ScanNumberPrefix(std::string_view text, NumberParts& parts) {
  parts = NumberParts{};
  std::size_t at = 0;
  while (at < text.size() && text[at] != '\0' && std::strchr(" \t\n\v\f\r", text[at]) != nullptr) {
    ++at;
  }
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) parts.negative = text[at++] == '-';
  const std::size_t end = ScanBody(text, at, NumberForm{}, parts);
  if (end == std::string_view::npos) return false;
  parts.length = end;
  return true;
}

std::size_t NumberTextLength(const NumberParts& parts) {
  // Sign, point, "e-" and the seven digits of a clamped exponent.
  constexpr std::size_t kFrame = 1 + 1 + 2 + 7;
  return kFrame + parts.integer.size() + parts.fraction.size();
}

char* WriteNumberText(char* out, const NumberParts& parts) {
  char* p = out;
  if (parts.negative) *p++ = '-';
  for (const char c : parts.integer) {
    if (IsDigit(c)) *p++ = c;
  }
  if (!parts.fraction.empty()) {
    *p++ = '.';
    std::memcpy(p, parts.fraction.data(), parts.fraction.size());
    p += parts.fraction.size();
  }
  if (parts.exponent != 0) {
    *p++ = 'e';
    std::int64_t exponent = parts.exponent;
    if (exponent < 0) {
      *p++ = '-';
      exponent = -exponent;
    }
    char digits[8];
    char* d = digits + sizeof digits;
    do {
      *--d = static_cast<char>('0' + exponent % 10);
      exponent /= 10;
    } while (exponent != 0);
    const auto count = static_cast<std::size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, count);
    p += count;
  }
  return p;
}

}  // namespace text
