#include "rdmirva/count_text.h"

#include <cstdint>
#include <limits>

#include "text/digits.h"

namespace {

using text::IsDigit;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32 ParseCount(const char* text, const char* end) {
  const char* p = text;
  while (p < end && IsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // The magnitude stops growing one past INT32_MAX, which is enough to
  // saturate at either end of the range.
  constexpr int64 kMagnitudeCap = int64{std::numeric_limits<int32>::max()} + 1;
  int64 magnitude = 0;
  for (; p < end && IsDigit(*p); ++p) {
    if (magnitude < kMagnitudeCap) magnitude = magnitude * 10 + (*p - '0');
  }
  if (magnitude > kMagnitudeCap) magnitude = kMagnitudeCap;
  if (negative) return static_cast<int32>(-magnitude);
  if (magnitude > std::numeric_limits<int32>::max()) return std::numeric_limits<int32>::max();
  return static_cast<int32>(magnitude);
}
