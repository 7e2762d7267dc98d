#include "batch/chunk_reader.h"

#include <algorithm>

namespace batch {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A new buffer holds an eighth of a block more, for the records carried over.
constexpr std::size_t kCarryRoomShare = 8;
constexpr std::size_t kPageBytes = 4096;

}  // namespace

ChunkReader::ChunkReader(ByteSource& source, std::size_t chunk_bytes, std::size_t max_record_bytes)
    : source_(source),
      chunk_bytes_(std::max<std::size_t>(chunk_bytes, 1)),
      max_record_bytes_(max_record_bytes) {}

bool ChunkReader::ReadMore(ByteBuffer& buffer) {
  // Up to a block in all, as a chunk should hold; beyond it (a record
  // longer than the block) a block more, in a buffer that grows by
  // doubling.
  std::size_t want = buffer.size() < chunk_bytes_ ? chunk_bytes_ - buffer.size() : chunk_bytes_;
  // In whole pages where it can: a stream reads those straight into the
  // buffer, and the rest of a request in one more read through its own.
  if (want > kPageBytes) want += (kPageBytes - want % kPageBytes) % kPageBytes;
  if (buffer.room_size() < want) {
    buffer.reserve(std::max(2 * buffer.capacity(), buffer.size() + want));
  }
  const std::ptrdiff_t got = source_.Read(buffer.room(), want);
  if (got < 0) {
    error_ = CsvError{0, "cannot read the input: " + source_.error()};
    return false;
  }
  buffer.Grow(static_cast<std::size_t>(got));
  if (got == 0) at_end_ = true;
  return true;
}

bool ChunkReader::Next(Chunk& chunk) {
  if (error_) return false;
  // The chunk's own buffer is filled, so that a chunk used again keeps the
  // memory it has.
  ByteBuffer& buffer = chunk.bytes;
  // Room for the carry and a block at once, with some to spare for the
  // next carries: a buffer that grows by doubling would take new pages.
  buffer.clear();
  if (buffer.capacity() < carry_.size() + chunk_bytes_) {
    buffer.reserve(carry_.size() + chunk_bytes_ + chunk_bytes_ / kCarryRoomShare);
  }
  buffer.assign(carry_);
  carry_.clear();

  if (!started_) {
    // The mark is dropped before anything is scanned; it may arrive in
    // pieces from a pipe.
    started_ = true;
    while (!at_end_ && buffer.size() < kByteOrderMark.size()) {
      if (!ReadMore(buffer)) return false;
    }
    if (buffer.view().starts_with(kByteOrderMark)) {
      buffer.EraseFront(kByteOrderMark.size());
      byte_order_mark_ = true;
      consumed_ += kByteOrderMark.size();
    }
  }

  RecordBoundaryScanner scanner;
  scanner.Scan(buffer);
  while (!at_end_ && (scanner.last_record_end() == 0 || buffer.size() < chunk_bytes_)) {
    if (buffer.size() - scanner.last_record_end() > max_record_bytes_) {
      error_ = CsvError{next_line_ + scanner.lines_before_last_end(),
                        "a record longer than " + std::to_string(max_record_bytes_) +
                            " bytes begins on this line (an unclosed quote?)"};
      return false;
    }
    if (!ReadMore(buffer)) return false;
    scanner.Scan(buffer);
  }
  if (buffer.empty()) return false;

  // At the end of the input the chunk takes what is left, complete or not;
  // the parser reports a record that is not.
  const std::size_t cut = at_end_ ? buffer.size() : scanner.last_record_end();
  carry_.assign(buffer.view().substr(cut));
  buffer.Truncate(cut);
  chunk.first_line = next_line_;
  next_line_ += scanner.lines_before_last_end();
  consumed_ += cut;
  chunk.end_offset = consumed_;
  return true;
}

}  // namespace batch
