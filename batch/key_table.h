// A hash table from 64-bit keys to small values, open addressing in flat
// arrays: the lookups a batch run makes for every row (its date, its
// currency pair) stay within a few cache lines. Entries are only added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace batch {

template <typename Value>
class KeyTable {
 public:
  // The value of key, or nullptr.
  const Value* Find(std::uint64_t key) const {
    if (size_ == 0) return nullptr;
    for (std::size_t slot = Slot(key);; slot = (slot + 1) & mask_) {
      if (!used_[slot]) return nullptr;
      if (keys_[slot] == key) return &values_[slot];
    }
  }

  // The value of key, added as value if key was not there. The reference
  // is valid until the next insertion.
  Value& Insert(std::uint64_t key, const Value& value) {
    if (2 * (size_ + 1) > keys_.size()) Grow();
    std::size_t slot = Slot(key);
    while (used_[slot] && keys_[slot] != key) slot = (slot + 1) & mask_;
    if (!used_[slot]) {
      used_[slot] = 1;
      keys_[slot] = key;
      values_[slot] = value;
      ++size_;
    }
    return values_[slot];
  }

  std::size_t size() const { return size_; }

  void Clear() {
    keys_.clear();
    values_.clear();
    used_.clear();
    size_ = 0;
    mask_ = 0;
    shift_ = kBits;
  }

 private:
  static constexpr int kBits = 64;
  static constexpr std::size_t kFirstCapacity = 64;
  static constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15u;  // Fibonacci hashing

  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * kGoldenRatio) >> shift_);
  }

  void Grow() {
    const std::size_t capacity = keys_.empty() ? kFirstCapacity : 2 * keys_.size();
    std::vector<std::uint64_t> keys(capacity);
    std::vector<Value> values(capacity);
    std::vector<std::uint8_t> used(capacity);
    keys_.swap(keys);
    values_.swap(values);
    used_.swap(used);
    mask_ = capacity - 1;
    shift_ = kBits;
    for (std::size_t c = capacity; c > 1; c >>= 1) --shift_;
    size_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (used[i]) Insert(keys[i], values[i]);
    }
  }

  std::vector<std::uint64_t> keys_;
  std::vector<Value> values_;
  std::vector<std::uint8_t> used_;
  std::size_t size_ = 0;
  std::size_t mask_ = 0;
  int shift_ = kBits;
};

}  // namespace batch
