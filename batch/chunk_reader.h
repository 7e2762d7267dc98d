// The input cut into chunks of whole records, so that chunks can be
// converted apart and in parallel. Memory stays bounded: a chunk holds
// about chunk_bytes, never more than that plus one record, and a record
// longer than max_record_bytes stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "batch/byte_buffer.h"
#include "batch/byte_stream.h"
#include "batch/csv_reader.h"
#include "rdmirva/types.h"

namespace batch {

struct Chunk {
  ByteBuffer bytes;              // whole records; the last chunk also what the input ends with
  int64 first_line = 1;          // the line of bytes[0]
  std::uint64_t end_offset = 0;  // input bytes read up to the end of this chunk
};

class ChunkReader {
 public:
  ChunkReader(ByteSource& source, std::size_t chunk_bytes, std::size_t max_record_bytes);

  // The next chunk, written over chunk (whose buffer keeps its memory);
  // false at the end of the input or at an error.
  bool Next(Chunk& chunk);

  const std::optional<CsvError>& error() const { return error_; }
  // The input began with the UTF-8 byte order mark, which no chunk holds.
  bool byte_order_mark() const { return byte_order_mark_; }

 private:
  // Appends up to a block of input to buffer; false at an error.
  bool ReadMore(ByteBuffer& buffer);

  ByteSource& source_;
  std::size_t chunk_bytes_;
  std::size_t max_record_bytes_;
  ByteBuffer carry_;  // the start of a record not yet complete
  int64 next_line_ = 1;
  std::uint64_t consumed_ = 0;
  bool started_ = false;
  bool at_end_ = false;
  bool byte_order_mark_ = false;
  std::optional<CsvError> error_;
};

}  // namespace batch
