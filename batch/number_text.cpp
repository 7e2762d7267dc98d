#include "batch/number_text.h"

#include <charconv>
#include <system_error>

namespace batch {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The run of digits at the start of text.
std::string_view LeadingDigits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsDigit(text[n])) ++n;
  return text.substr(0, n);
}

int32 SaturatedExponent(bool negative, std::string_view digits) {
  int32 value = 0;
  for (const char c : digits) {
    value = value * 10 + (c - '0');
    if (value >= kExponentLimit) {
      value = kExponentLimit;
      break;
    }
  }
  return negative ? -value : value;
}

}  // namespace

bool SplitDecimal(std::string_view text, DecimalParts& parts) {
  if (text.size() > kMaxNumberTextLength) return false;
  parts = DecimalParts{};
  std::string_view rest = text;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    parts.negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  parts.integer = LeadingDigits(rest);
  rest.remove_prefix(parts.integer.size());
  if (!rest.empty() && rest[0] == '.') {
    rest.remove_prefix(1);
    parts.fraction = LeadingDigits(rest);
    rest.remove_prefix(parts.fraction.size());
  }
  if (parts.integer.empty() && parts.fraction.empty()) return false;
  if (!rest.empty() && (rest[0] == 'e' || rest[0] == 'E')) {
    rest.remove_prefix(1);
    bool negative_exponent = false;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
      negative_exponent = rest[0] == '-';
      rest.remove_prefix(1);
    }
    const std::string_view digits = LeadingDigits(rest);
    if (digits.empty()) return false;
    rest.remove_prefix(digits.size());
    parts.exponent = SaturatedExponent(negative_exponent, digits);
  }
  return rest.empty();
}

ParsedNumber ParseNumber(std::string_view text) {
  ParsedNumber parsed;
  if (!SplitDecimal(text, parsed.parts)) return parsed;
  // from_chars takes no plus sign; the grammar is checked, so it reads
  // everything behind the sign.
  const std::size_t sign = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const char* first = text.data() + sign;
  const char* last = text.data() + text.size();
  double magnitude = 0.0;
  const auto [end, ec] = std::from_chars(first, last, magnitude, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    parsed.status = NumberStatus::kOutOfRange;
    return parsed;
  }
  if (ec != std::errc() || end != last) return parsed;
  parsed.status = NumberStatus::kOk;
  parsed.value = parsed.parts.negative ? -magnitude : magnitude;
  return parsed;
}

void AppendPlainDecimal(std::string& out, std::string_view exponent_text) {
  DecimalParts parts;
  if (SplitDecimal(exponent_text, parts)) {
    AppendPlainDecimal(out, parts);
  } else {
    out.append(exponent_text);
  }
}

void AppendPlainDecimal(std::string& out, const DecimalParts& parts) {
  // The digits without leading zeros, and how many of them are decimals.
  std::string_view integer = parts.integer;
  std::string_view fraction = parts.fraction;
  while (!integer.empty() && integer[0] == '0') integer.remove_prefix(1);
  if (integer.empty()) {
    while (!fraction.empty() && fraction[0] == '0') fraction.remove_prefix(1);
  }
  const int64 decimals = static_cast<int64>(parts.fraction.size()) - parts.exponent;
  const int64 digits = static_cast<int64>(integer.size() + fraction.size());

  if (parts.negative) out.push_back('-');
  if (decimals <= 0) {
    if (digits == 0) {
      out.push_back('0');
      return;
    }
    out.append(integer).append(fraction).append(static_cast<std::size_t>(-decimals), '0');
    return;
  }
  // Digits of the fraction part only: "0." and the zeros in front.
  if (digits <= decimals) {
    out.append("0.").append(static_cast<std::size_t>(decimals - digits), '0');
    out.append(integer).append(fraction);
    return;
  }
  // The point falls inside the digits, which are integer then fraction.
  const auto before_point = static_cast<std::size_t>(digits - decimals);
  if (before_point <= integer.size()) {
    out.append(integer.substr(0, before_point)).push_back('.');
    out.append(integer.substr(before_point)).append(fraction);
  } else {
    const std::size_t split = before_point - integer.size();
    out.append(integer).append(fraction.substr(0, split)).push_back('.');
    out.append(fraction.substr(split));
  }
}

}  // namespace batch
