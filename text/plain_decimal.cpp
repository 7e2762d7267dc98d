#include "text/plain_decimal.h"

#include <algorithm>
#include <cstring>

namespace text {
namespace {

// The digits of a number without leading zeros, and how many of them are
// decimals.
struct PlainDigits {
  std::string_view integer;
  std::string_view fraction;
  std::int64_t decimals;
  std::int64_t count;
};

PlainDigits PlainDigitsOf(const NumberParts& parts) {
  PlainDigits d{parts.integer, parts.fraction, 0, 0};
  while (!d.integer.empty() && d.integer[0] == '0') d.integer.remove_prefix(1);
  if (d.integer.empty()) {
    while (!d.fraction.empty() && d.fraction[0] == '0') d.fraction.remove_prefix(1);
  }
  d.decimals = static_cast<std::int64_t>(parts.fraction.size()) - parts.exponent;
  d.count = static_cast<std::int64_t>(d.integer.size() + d.fraction.size());
  return d;
}

}  // namespace

std::size_t PlainDecimalLength(const NumberParts& parts) {
  // Sign, "0.", the digits and as many zeros as the exponent moves the point.
  const std::int64_t exponent = parts.exponent;
  return 3 + parts.integer.size() + parts.fraction.size() +
         static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
}

char* WritePlainDecimal(char* out, const NumberParts& parts, char decimal) {
  char* p = out;
  const std::string_view digits = parts.integer;
  if (parts.fraction.empty() && parts.exponent <= 0 && !digits.empty() &&
      (digits[0] != '0' || digits.size() == 1)) {
    // The form of the conversion's texts, written for every row of a
    // ledger: digits without leading zeros and a count of decimals. The
    // same text as below, in one step.
    const auto decimals = static_cast<std::size_t>(-parts.exponent);
    if (parts.negative) *p++ = '-';
    if (decimals == 0) {
      std::memcpy(p, digits.data(), digits.size());
      return p + digits.size();
    }
    if (digits.size() <= decimals) {
      *p++ = '0';
      *p++ = decimal;
      p = std::fill_n(p, decimals - digits.size(), '0');
      std::memcpy(p, digits.data(), digits.size());
      return p + digits.size();
    }
    const std::size_t whole = digits.size() - decimals;
    std::memcpy(p, digits.data(), whole);
    p += whole;
    *p++ = decimal;
    std::memcpy(p, digits.data() + whole, decimals);
    return p + decimals;
  }
  const PlainDigits d = PlainDigitsOf(parts);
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
    *p++ = '0';
    *p++ = decimal;
    p = std::fill_n(p, static_cast<std::size_t>(d.decimals - d.count), '0');
    put(d.integer);
    put(d.fraction);
  } else {
    // The point falls inside the digits, which are integer then fraction.
    const auto before_point = static_cast<std::size_t>(d.count - d.decimals);
    if (before_point <= d.integer.size()) {
      put(d.integer.substr(0, before_point));
      *p++ = decimal;
      put(d.integer.substr(before_point));
      put(d.fraction);
    } else {
      const std::size_t split = before_point - d.integer.size();
      put(d.integer);
      put(d.fraction.substr(0, split));
      *p++ = decimal;
      put(d.fraction.substr(split));
    }
  }
  return p;
}

void AppendPlainDecimal(std::string& out, const NumberParts& parts, char decimal) {
  const std::size_t old = out.size();
  out.resize(old + PlainDecimalLength(parts));
  char* end = WritePlainDecimal(out.data() + old, parts, decimal);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::optional<std::string> PlainDecimal(std::string_view text, char decimal) {
  NumberParts parts;
  if (!ScanNumber(text, parts)) return std::nullopt;
  if (parts.exponent > kMaxPlainExponent || parts.exponent < -kMaxPlainExponent) {
    return std::nullopt;
  }
  std::string out;
  AppendPlainDecimal(out, parts, decimal);
  return out;
}

}  // namespace text
