#include "batch/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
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
  if (parts.integer.size() + parts.fraction.size() <= kWordDigits) {
    std::uint64_t value = 0;
    for (const char c : parts.integer) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    for (const char c : parts.fraction) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    parts.significand = value;
    parts.has_significand = true;
  }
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

char* WriteConversionPlain(const char* text, char* out, DecimalParts& parts) {
  parts = DecimalParts{};
  const char* p = text;
  const bool negative = *p == '-';
  if (negative) ++p;
  const char* digits = p;
  std::uint64_t value = 0;
  for (; IsDigit(*p); ++p) value = value * 10 + static_cast<std::uint64_t>(*p - '0');
  const auto count = static_cast<std::size_t>(p - digits);
  if (count == 0 || count > kMaxNumberTextLength) return nullptr;
  std::size_t decimals = 0;
  if (*p != '\0') {
    if (p[0] != 'e' || p[1] != '-' || !IsDigit(p[2])) return nullptr;
    for (p += 2; IsDigit(*p); ++p) {
      decimals = decimals * 10 + static_cast<std::size_t>(*p - '0');
      if (decimals > kMaxConversionDecimals) return nullptr;
    }
    if (*p != '\0') return nullptr;
  }
  parts.negative = negative;
  parts.integer = std::string_view(digits, count);
  parts.exponent = -static_cast<int32>(decimals);
  parts.has_significand = count <= kWordDigits;
  parts.significand = parts.has_significand ? value : 0;

  char* o = out;
  if (negative) *o++ = '-';
  if (count > decimals) {
    // The conversion writes no leading zeros, so the point goes in between.
    const std::size_t whole = count - decimals;
    std::memcpy(o, digits, whole);
    o += whole;
    if (decimals == 0) return o;
    *o++ = '.';
    std::memcpy(o, digits + whole, decimals);
    return o + decimals;
  }
  *o++ = '0';
  *o++ = '.';
  o = std::fill_n(o, decimals - count, '0');
  std::memcpy(o, digits, count);
  return o + count;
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

namespace {

// The digits of a number without leading zeros, and how many of them are
// decimals.
struct PlainDigits {
  std::string_view integer;
  std::string_view fraction;
  int64 decimals;
  int64 count;
};

PlainDigits PlainDigitsOf(const DecimalParts& parts) {
  PlainDigits d{parts.integer, parts.fraction, 0, 0};
  while (!d.integer.empty() && d.integer[0] == '0') d.integer.remove_prefix(1);
  if (d.integer.empty()) {
    while (!d.fraction.empty() && d.fraction[0] == '0') d.fraction.remove_prefix(1);
  }
  d.decimals = static_cast<int64>(parts.fraction.size()) - parts.exponent;
  d.count = static_cast<int64>(d.integer.size() + d.fraction.size());
  return d;
}

}  // namespace

std::size_t PlainDecimalLength(const DecimalParts& parts) {
  // Sign, "0.", the digits and as many zeros as the exponent moves the point.
  const int64 exponent = parts.exponent;
  return 3 + parts.integer.size() + parts.fraction.size() +
         static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
}

char* WritePlainDecimal(char* out, const DecimalParts& parts) {
  const PlainDigits d = PlainDigitsOf(parts);
  char* p = out;
  auto put = [&p](std::string_view piece) {
    // An empty piece may have no data at all, which memcpy must not see.
    if (piece.empty()) return;
    std::memcpy(p, piece.data(), piece.size());
    p += piece.size();
  };
  if (parts.negative) *p++ = '-';
  if (d.decimals <= 0) {
    if (d.count == 0) {
      *p++ = '0';
    } else {
      put(d.integer);
      put(d.fraction);
      p = std::fill_n(p, static_cast<std::size_t>(-d.decimals), '0');
    }
  } else if (d.count <= d.decimals) {
    // Digits of the fraction part only: "0." and the zeros in front.
    put("0.");
    p = std::fill_n(p, static_cast<std::size_t>(d.decimals - d.count), '0');
    put(d.integer);
    put(d.fraction);
  } else {
    // The point falls inside the digits, which are integer then fraction.
    const auto before_point = static_cast<std::size_t>(d.count - d.decimals);
    if (before_point <= d.integer.size()) {
      put(d.integer.substr(0, before_point));
      *p++ = '.';
      put(d.integer.substr(before_point));
      put(d.fraction);
    } else {
      const std::size_t split = before_point - d.integer.size();
      put(d.integer);
      put(d.fraction.substr(0, split));
      *p++ = '.';
      put(d.fraction.substr(split));
    }
  }
  return p;
}

void AppendPlainDecimal(std::string& out, const DecimalParts& parts) {
  const std::size_t old = out.size();
  out.resize(old + PlainDecimalLength(parts));
  char* end = WritePlainDecimal(out.data() + old, parts);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace batch
