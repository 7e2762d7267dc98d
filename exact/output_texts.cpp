#include "exact/output_texts.h"

#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

namespace exact {
namespace {

constexpr char kSuffixHundredths[] = "e-2";
constexpr char kSuffixDiff[] = "e-10";
constexpr int kHundredthsDecimals = 2;

// A sign and the 39 digits of the largest 128-bit integer, a suffix and the
// terminator.
constexpr std::size_t kLongestText = 48;

// Writes "[-]digits" of magnitude and the suffix; returns the length.
// Digits go out 19 at a time through 64-bit arithmetic: a 128-bit division
// is a library call, paid here only above 2^64.
template <std::size_t N>
std::size_t FormatText(bool negative, uint128 magnitude, const char (&suffix)[N],
                       char (&text)[kLongestText]) {
  constexpr std::uint64_t kChunk = 10000000000000000000u;  // 10^kMaxPow10Of64
  static_assert(kMaxPow10Of64 == 19);
  std::uint64_t chunks[3];
  int count = 0;
  while (magnitude > std::numeric_limits<std::uint64_t>::max()) {
    const uint128 upper = magnitude / kChunk;
    chunks[count++] = static_cast<std::uint64_t>(magnitude - upper * kChunk);
    magnitude = upper;
  }
  std::size_t length = 0;
  if (negative) text[length++] = '-';
  char* end =
      std::to_chars(text + length, text + kLongestText, static_cast<std::uint64_t>(magnitude)).ptr;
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
  length = static_cast<std::size_t>(end - text);
  std::memcpy(text + length, suffix, N);
  return length + N - 1;
}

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

}  // namespace

bool WriteOutputTexts(const Scaled& v, int decimals, char* amount_out, char* round_diff,
                      std::size_t capacity) {
  assert(decimals == 0 || decimals == kHundredthsDecimals);
  const uint128 rounded = RoundedUnits(v, decimals);
  const Cut cut = CutOff(v, decimals, rounded);

  char amount_text[kLongestText];
  char diff_text[kLongestText];
  const std::size_t amount_length =
      decimals == kHundredthsDecimals
          ? FormatText(v.negative, rounded, kSuffixHundredths, amount_text)
          : FormatText(v.negative, rounded, "", amount_text);
  const std::size_t diff_length = FormatText(cut.negative, cut.units, kSuffixDiff, diff_text);
  if (amount_length + 1 > capacity || diff_length + 1 > capacity) return false;
  std::memcpy(amount_out, amount_text, amount_length + 1);
  std::memcpy(round_diff, diff_text, diff_length + 1);
  return true;
}

}  // namespace exact
