#include "exact/output_texts.h"

#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace exact {
namespace {

constexpr char kSuffixDiff[] = "e-10";                   // the longest suffix
[[maybe_unused]] constexpr int kHundredthsDecimals = 2;  // for the check below

// A sign and the 39 digits of the largest 128-bit integer, a suffix and the
// terminator.
constexpr std::size_t kLongestText = kOutputValueRoom;
static_assert(kLongestText >= 1 + 39 + sizeof kSuffixDiff);

// The part cut off by rounding v to `decimals` places, itself rounded
// halves away from zero to units of 10^-10: sign and magnitude.
struct Cut {
  bool negative = false;
  uint128 units = 0;
};

Cut CutOff(const Scaled& v, int decimals, uint128 rounded) {
  // rounded x step exceeds v.units by less than one step: no overflow
  // below the range limit of Scaled.
  const uint128 step = Pow10(kKeptDecimals - decimals);
  const uint128 kept = rounded * step;
  if (v.units >= kept) {
    // Rounded down by (v.units - kept) units and the rest below them.
    const uint128 down = v.units - kept;
    const bool up_half = v.rest == Rest::kHalf || v.rest == Rest::kAboveHalf;
    const bool nothing_cut = down == 0 && v.rest == Rest::kNone;
    return Cut{v.negative && !nothing_cut, down + (up_half ? 1 : 0)};
  }
  // Rounded up: the cut-off part has the opposite sign, magnitude
  // (kept - v.units) less the rest; halves go away from zero.
  const uint128 up = kept - v.units;
  return Cut{!v.negative, up - (v.rest == Rest::kAboveHalf ? 1 : 0)};
}

// |v| in units of 10^-decimals under the payments rule: the third decimal
// of the hundredths decides, whatever lies below it.
uint128 PaymentUnits(const Scaled& v, int decimals) {
  const uint128 thousandths = v.units / Pow10(kKeptDecimals - decimals - 1);
  return thousandths / 10 + (thousandths % 10 != 0 ? 1 : 0);
}

// The two results of v at `decimals` places, unchecked.
void Values(const Scaled& v, int decimals, Decimal& amount, Decimal& round_diff,
            Rounding rounding) {
  assert(decimals == 0 || decimals == kHundredthsDecimals);
  const uint128 rounded =
      rounding == Rounding::kBgPayments ? PaymentUnits(v, decimals) : RoundedUnits(v, decimals);
  const Cut cut = CutOff(v, decimals, rounded);
  amount = Decimal{v.negative, rounded, decimals};
  round_diff = Decimal{cut.negative, cut.units, kKeptDecimals};
}

// The text of value fits capacity bytes with its terminator. Below 10^19
// it has a sign, at most 19 digits and "e-10", which most capacities hold
// without writing it.
bool Fits(const Decimal& value, std::size_t capacity) {
  constexpr std::size_t kShortText = 1 + kMaxPow10Of64 + 4;
  if (value.coefficient < Pow10(kMaxPow10Of64) && value.scale <= kKeptDecimals &&
      kShortText + 1 <= capacity) {
    return true;
  }
  char text[kLongestText];
  return OutputValueText(value, text) + 1 <= capacity;
}

}  // namespace

bool OutputValues(const Scaled& v, int decimals, Decimal& amount, Decimal& round_diff,
                  std::size_t capacity, Rounding rounding) {
  Decimal amount_value;
  Decimal diff_value;
  Values(v, decimals, amount_value, diff_value, rounding);
  if (!Fits(amount_value, capacity) || !Fits(diff_value, capacity)) return false;
  amount = amount_value;
  round_diff = diff_value;
  return true;
}

char* WriteDigits(uint128 x, char* out) {
  // Digits go out 19 at a time through 64-bit arithmetic: a 128-bit
  // division is a library call, paid here only above 2^64.
  constexpr std::uint64_t kChunk = 10000000000000000000u;  // 10^kMaxPow10Of64
  static_assert(kMaxPow10Of64 == 19);
  std::uint64_t chunks[3];
  int count = 0;
  while (x > std::numeric_limits<std::uint64_t>::max()) {
    const uint128 upper = x / kChunk;
    chunks[count++] = static_cast<std::uint64_t>(x - upper * kChunk);
    x = upper;
  }
  char* end = std::to_chars(out, out + kMaxPow10Of64 + 1, static_cast<std::uint64_t>(x)).ptr;
  while (count > 0) {
    // Lower chunks keep their leading zeros.
    char digits[kMaxPow10Of64];
    const std::uint64_t chunk = chunks[--count];
    char* const digits_end = std::to_chars(digits, digits + sizeof digits, chunk).ptr;
    const auto used = static_cast<std::size_t>(digits_end - digits);
    std::memset(end, '0', sizeof digits - used);
    std::memcpy(end + (sizeof digits - used), digits, used);
    end += sizeof digits;
  }
  return end;
}

std::size_t OutputValueText(const Decimal& value, char* out) {
  char* p = out;
  if (value.negative) *p++ = '-';
  p = WriteDigits(value.coefficient, p);
  if (value.scale != 0) {
    *p++ = 'e';
    *p++ = '-';
    p = std::to_chars(p, p + 3, value.scale).ptr;
  }
  return static_cast<std::size_t>(p - out);
}

}  // namespace exact
