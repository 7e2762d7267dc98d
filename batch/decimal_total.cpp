#include "batch/decimal_total.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <iterator>

namespace batch {
namespace {

constexpr uint32 kLimbBase = 1000000000;
constexpr int32 kLimbDigits = 9;
constexpr uint32 kPowersOfTen[kLimbDigits] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};

// 10^0 to 10^18, the powers of ten of a signed word.
constexpr auto kWordPowersOfTen = [] {
  std::array<int64, 19> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// Adds value x 10^(digit position) into the limbs, carrying upward.
void AddAt(std::vector<uint32>& limbs, std::size_t limb, std::uint64_t value) {
  while (value != 0) {
    if (limb >= limbs.size()) limbs.resize(limb + 1, 0);
    value += limbs[limb];
    limbs[limb] = static_cast<uint32>(value % kLimbBase);
    value /= kLimbBase;
    ++limb;
  }
}

// The number's digits with the leading zeros dropped, as two pieces.
struct Digits {
  std::string_view integer;
  std::string_view fraction;
  std::size_t size() const { return integer.size() + fraction.size(); }
};

Digits SignificantDigits(const DecimalParts& number) {
  Digits d{number.integer, number.fraction};
  while (!d.integer.empty() && d.integer[0] == '0') d.integer.remove_prefix(1);
  if (d.integer.empty()) {
    while (!d.fraction.empty() && d.fraction[0] == '0') d.fraction.remove_prefix(1);
  }
  return d;
}

int Compare(const std::vector<uint32>& a, const std::vector<uint32>& b) {
  std::size_t na = a.size(), nb = b.size();
  while (na > 0 && a[na - 1] == 0) --na;
  while (nb > 0 && b[nb - 1] == 0) --nb;
  if (na != nb) return na < nb ? -1 : 1;
  for (std::size_t i = na; i > 0; --i) {
    if (a[i - 1] != b[i - 1]) return a[i - 1] < b[i - 1] ? -1 : 1;
  }
  return 0;
}

// a - b for a >= b.
std::vector<uint32> Subtract(const std::vector<uint32>& a, const std::vector<uint32>& b) {
  std::vector<uint32> d(a);
  int64 borrow = 0;
  for (std::size_t i = 0; i < d.size(); ++i) {
    int64 x = int64{d[i]} - borrow - (i < b.size() ? int64{b[i]} : 0);
    borrow = x < 0 ? 1 : 0;
    if (x < 0) x += kLimbBase;
    d[i] = static_cast<uint32>(x);
  }
  assert(borrow == 0);
  return d;
}

std::string DecimalDigits(const std::vector<uint32>& limbs) {
  std::size_t n = limbs.size();
  while (n > 0 && limbs[n - 1] == 0) --n;
  if (n == 0) return "0";
  std::string text = std::to_string(limbs[n - 1]);
  for (std::size_t i = n - 1; i > 0; --i) {
    const std::string limb = std::to_string(limbs[i - 1]);
    text.append(kLimbDigits - limb.size(), '0').append(limb);
  }
  return text;
}

}  // namespace

void DecimalTotal::AddShifted(Limbs& sum, const DecimalParts& number, int32 shift) {
  // Digit k from the right of the number lands at decimal position
  // shift + k of the sum; runs of up to nine digits go in one limb.
  const Digits digits = SignificantDigits(number);
  std::size_t position = static_cast<std::size_t>(shift);
  std::uint64_t pending = 0;
  std::size_t pending_limb = position / kLimbDigits;
  auto put = [&](char c) {
    const std::size_t limb = position / kLimbDigits;
    if (limb != pending_limb) {
      AddAt(sum, pending_limb, pending);
      pending = 0;
      pending_limb = limb;
    }
    pending += std::uint64_t{static_cast<uint32>(c - '0')} * kPowersOfTen[position % kLimbDigits];
    ++position;
  };
  for (std::size_t i = digits.fraction.size(); i > 0; --i) put(digits.fraction[i - 1]);
  for (std::size_t i = digits.integer.size(); i > 0; --i) put(digits.integer[i - 1]);
  AddAt(sum, pending_limb, pending);
}

void DecimalTotal::AddParts(const DecimalParts& number) {
  const int64 scale = static_cast<int64>(number.fraction.size()) - number.exponent;
  // Most terms have few digits: their value in a word, leading zeros and all.
  if (number.integer.size() + number.fraction.size() <= kWordDigits) {
    int64 value = static_cast<int64>(number.significand);
    if (!number.has_significand) {
      value = 0;
      for (const char c : number.integer) value = value * 10 + (c - '0');
      for (const char c : number.fraction) value = value * 10 + (c - '0');
    }
    if (value != 0) {
      if (scale > scale_) Rescale(static_cast<int32>(scale));
      if (scale == scale_) {
        AddPending(number.negative ? -value : value);
        return;
      }
    }
  }
  const Digits digits = SignificantDigits(number);
  if (digits.size() == 0) {
    if (scale > scale_ && scale <= static_cast<int64>(kMaxNumberTextLength)) {
      Rescale(static_cast<int32>(scale));
    }
    return;
  }
  // The number's decimal places beyond its last digit: a number in range
  // of a double never needs more than a few hundred of either.
  if (scale > scale_) Rescale(static_cast<int32>(scale));
  AddShifted(number.negative ? negative_ : positive_, number, static_cast<int32>(scale_ - scale));
}

void DecimalTotal::AddScaled(int64 units, int32 scale) {
  assert(units > -kWordPowersOfTen[18] && units < kWordPowersOfTen[18]);
  assert(scale >= 0 && scale <= static_cast<int32>(kMaxNumberTextLength));
  if (units == 0) {
    // A zero only brings its decimals, as its text would.
    if (scale > scale_) Rescale(scale);
    return;
  }
  if (scale > scale_) Rescale(scale);
  const int32 shift = scale_ - scale;
  int64 scaled;
  if (shift < static_cast<int32>(std::size(kWordPowersOfTen)) &&
      !__builtin_mul_overflow(units, kWordPowersOfTen[shift], &scaled)) {
    AddPending(scaled);
    return;
  }
  // Coarser than the sum by more than a word: through its digits.
  char digits[20];
  const auto magnitude = static_cast<std::uint64_t>(units < 0 ? -units : units);
  char* const end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  DecimalParts number;
  number.negative = units < 0;
  number.integer = std::string_view(digits, static_cast<std::size_t>(end - digits));
  number.exponent = -scale;
  AddParts(number);
}

void DecimalTotal::Flush() {
  if (pending_ > 0) AddAt(positive_, 0, static_cast<std::uint64_t>(pending_));
  // The magnitude of the most negative word, without overflow.
  if (pending_ < 0) AddAt(negative_, 0, static_cast<std::uint64_t>(-(pending_ + 1)) + 1);
  pending_ = 0;
}

void DecimalTotal::Add(const DecimalTotal& other_total) {
  // The totals of a chunk mostly are a word at a scale no finer than this
  // one's: added to the word, without a copy.
  if (other_total.positive_.empty() && other_total.negative_.empty()) {
    if (other_total.scale_ > scale_) Rescale(other_total.scale_);
    const int32 shift = scale_ - other_total.scale_;
    int64 scaled;
    int64 sum;
    if (shift < static_cast<int32>(std::size(kWordPowersOfTen)) &&
        !__builtin_mul_overflow(other_total.pending_, kWordPowersOfTen[shift], &scaled) &&
        !__builtin_add_overflow(pending_, scaled, &sum)) {
      pending_ = sum;
      return;
    }
  }
  DecimalTotal other = other_total;
  other.Flush();
  if (other.scale_ > scale_) Rescale(other.scale_);
  const int32 shift = scale_ - other.scale_;
  // Whole limbs of the shift move the limb index; the rest multiplies.
  auto add = [shift](Limbs& sum, const Limbs& terms) {
    const std::size_t limb_shift = static_cast<std::size_t>(shift / kLimbDigits);
    const std::uint64_t factor = kPowersOfTen[shift % kLimbDigits];
    for (std::size_t i = 0; i < terms.size(); ++i) {
      const std::uint64_t scaled = std::uint64_t{terms[i]} * factor;
      AddAt(sum, i + limb_shift, scaled % kLimbBase);
      AddAt(sum, i + limb_shift + 1, scaled / kLimbBase);
    }
  };
  add(positive_, other.positive_);
  add(negative_, other.negative_);
}

void DecimalTotal::Rescale(int32 scale) {
  assert(scale >= scale_);
  Flush();
  const int32 shift = scale - scale_;
  auto rescale = [shift](Limbs& limbs) {
    if (limbs.empty()) return;
    Limbs scaled;
    const std::size_t limb_shift = static_cast<std::size_t>(shift / kLimbDigits);
    const std::uint64_t factor = kPowersOfTen[shift % kLimbDigits];
    scaled.assign(limb_shift, 0);
    std::uint64_t carry = 0;
    for (const uint32 limb : limbs) {
      const std::uint64_t x = std::uint64_t{limb} * factor + carry;
      scaled.push_back(static_cast<uint32>(x % kLimbBase));
      carry = x / kLimbBase;
    }
    if (carry != 0) scaled.push_back(static_cast<uint32>(carry));
    limbs.swap(scaled);
  };
  rescale(positive_);
  rescale(negative_);
  scale_ = scale;
}

std::string DecimalTotal::ToString() const {
  DecimalTotal total = *this;
  total.Flush();
  const Limbs& plus = total.positive_;
  const Limbs& minus = total.negative_;
  const bool negative = Compare(plus, minus) < 0;
  std::string digits = DecimalDigits(negative ? Subtract(minus, plus) : Subtract(plus, minus));
  const auto decimals = static_cast<std::size_t>(scale_);
  if (decimals == 0) return negative ? "-" + digits : digits;
  if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
  digits.insert(digits.size() - decimals, 1, '.');
  return negative ? "-" + digits : digits;
}

}  // namespace batch
