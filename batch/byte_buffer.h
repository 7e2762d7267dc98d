// Bytes read into memory that is not zero-filled first: the room behind
// the bytes is handed to a read as it is, so that a chunk costs one pass
// of the input's bytes (the read's copy), not two.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace batch {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  // A buffer moved from is empty and has no room.
  ByteBuffer(ByteBuffer&& other) noexcept
      : bytes_(std::move(other.bytes_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {bytes_.get(), size_}; }
  operator std::string_view() const { return view(); }  // a buffer reads as its bytes

  void clear() { size_ = 0; }
  // Room for at least `capacity` bytes in all; the bytes are kept.
  void reserve(std::size_t capacity) {
    if (capacity <= capacity_) return;
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0) std::memcpy(bigger.get(), bytes_.get(), size_);
    bytes_ = std::move(bigger);
    capacity_ = capacity;
  }
  // The bytes become `bytes`, which must not lie in this buffer.
  void assign(std::string_view bytes) {
    clear();
    reserve(bytes.size());
    if (!bytes.empty()) std::memcpy(bytes_.get(), bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  // The room behind the bytes, to be written and then taken with Grow.
  char* room() { return bytes_.get() + size_; }
  std::size_t room_size() const { return capacity_ - size_; }
  void Grow(std::size_t written) {
    assert(written <= room_size());
    size_ += written;
  }
  // Keeps the first `size` bytes.
  void Truncate(std::size_t size) {
    assert(size <= size_);
    size_ = size;
  }
  // Drops the first `count` bytes.
  void EraseFront(std::size_t count) {
    assert(count <= size_);
    if (count != 0 && count != size_)
      std::memmove(bytes_.get(), bytes_.get() + count, size_ - count);
    size_ -= count;
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace batch
