#include "batch/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

#include "text/plain_decimal.h"

namespace batch {
namespace {

// The parts the control totals take: the exponent saturated, the digits
// as one word when they fit.
void Complete(DecimalParts& parts) {
  parts.exponent = std::clamp<int64>(parts.exponent, -kExponentLimit, kExponentLimit);
  if (parts.integer.size() + parts.fraction.size() > kWordDigits) return;
  std::uint64_t value = 0;
  for (const char c : parts.integer) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  for (const char c : parts.fraction) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  parts.significand = value;
  parts.has_significand = true;
}

}  // namespace

bool SplitDecimal(std::string_view text, DecimalParts& parts) {
  if (text.size() > kMaxNumberTextLength) return false;
  parts = DecimalParts{};
  if (!text::ScanNumber(text, parts)) return false;
  Complete(parts);
  return true;
}

char* WriteConversionPlain(const char* text, char* out, DecimalParts& parts, char decimal) {
  parts = DecimalParts{};
  const std::string_view whole(text);
  // The conversion's form: digits, and "e-" with its decimals behind them.
  if (whole.size() > kMaxNumberTextLength + kMaxConversionDecimals + 3 ||
      !text::ScanNumber(whole, parts) || whole.front() == '+' || !parts.fraction.empty() ||
      parts.integer.empty() || parts.integer.size() > kMaxNumberTextLength ||
      -parts.exponent > static_cast<int64>(kMaxConversionDecimals)) {
    parts = DecimalParts{};
    return nullptr;
  }
  const std::size_t letter = (parts.negative ? 1 : 0) + parts.integer.size();
  if (letter != whole.size() && (whole[letter] != 'e' || whole[letter + 1] != '-')) {
    parts = DecimalParts{};
    return nullptr;
  }
  Complete(parts);
  static_assert(kPlainConversionRoom >= kMaxNumberTextLength + kMaxConversionDecimals + 3);
  return text::WritePlainDecimal(out, parts, decimal);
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

}  // namespace batch
