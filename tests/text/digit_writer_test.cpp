#include "text/digit_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// The digit writer on the whole 64-bit range, against the standard
// library: every digit count with its edges, and random values of every
// bit length. It stays within its room whatever it writes behind the end.
void ExpectDigits(std::uint64_t v) {
  char room[text::kWriteDigitsRoom + 8];
  std::memset(room, '#', sizeof room);
  const char* const end = text::WriteDigits(v, room);
  char expected[24];
  const char* const expected_end = std::to_chars(expected, expected + sizeof expected, v).ptr;
  ASSERT_EQ(std::string(room, static_cast<std::size_t>(end - room)),
            std::string(expected, static_cast<std::size_t>(expected_end - expected)))
      << v;
  for (std::size_t i = text::kWriteDigitsRoom; i < sizeof room; ++i) ASSERT_EQ(room[i], '#');
}

TEST(DigitWriter, MatchesTheStandardOnEveryLength) {
  std::uint64_t power = 1;
  for (int digits = 1; digits <= 20; ++digits) {
    for (std::uint64_t v : {power - 1, power, power + 1, 2 * power - 1}) ExpectDigits(v);
    if (digits < 20) power *= 10;
  }
  ExpectDigits(std::numeric_limits<std::uint64_t>::max());
  ExpectDigits(99999999u);
  ExpectDigits(10203040506070809u);
  std::mt19937_64 rng(2026);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = rng();
    ExpectDigits(bits >> (bits % 64));
  }
}

// Eight digits with their leading zeros, and nothing written behind them.
TEST(DigitWriter, EightDigitsKeepTheirLeadingZeros) {
  std::mt19937 rng(2027);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t v = i < 100 ? static_cast<std::uint32_t>(i) : rng() % 100000000u;
    char room[9];
    std::memset(room, '#', sizeof room);
    text::WriteEightDigits(v, room);
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08u", static_cast<unsigned>(v));
    ASSERT_EQ(std::string(room, 8), std::string(expected, 8)) << v;
    ASSERT_EQ(room[8], '#');
  }
}

}  // namespace
