// Reading CSV as RFC 4180 writes it: fields split by a delimiter, records
// ended by LF or CRLF, and quoted fields that may hold the delimiter, line
// breaks and quotes written twice. The parser hands out spans of the
// buffer it reads; a field is copied only when its value holds an escaped
// quote and is asked for.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rdmirva/types.h"

namespace batch {

// One field of a record.
struct CsvField {
  std::string_view text;        // the value; for a quoted field, what stands inside the quotes
  bool escaped_quotes = false;  // text holds "" pairs that stand for one quote each
};

// The unescaped copy of a field that holds "" pairs.
std::string_view UnescapedValue(const CsvField& field, std::string& scratch);

// The value of a field: its text, or, when quotes have to be unescaped,
// the unescaped copy in scratch (valid until scratch changes).
inline std::string_view FieldValue(const CsvField& field, std::string& scratch) {
  return field.escaped_quotes ? UnescapedValue(field, scratch) : field.text;
}

struct CsvRecord {
  std::vector<CsvField> fields;
  std::string_view raw;       // the record's bytes, without its line end
  std::string_view line_end;  // "\n", "\r\n", or empty at the end of the input
  int64 line = 0;             // the line on which the record begins
};

// A plain record (no quote, no carriage return, at least one byte, ended
// by a line feed) as the ends of its fields: what a reader of plain rows
// takes without building a CsvRecord.
struct PlainRow {
  static constexpr std::size_t kMaxFields = 16;
  const char* begin = nullptr;  // the record's first byte
  std::size_t size = 0;         // its bytes, without the line feed
  std::size_t fields = 0;
  // Where field i ends, from begin; the next one begins one byte later.
  std::uint32_t ends[kMaxFields];
  int64 line = 0;
  // The end of the parser's text: the bytes before it may be read.
  const char* text_end = nullptr;

  std::string_view Field(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends[i - 1] + 1;
    return std::string_view(begin + start, ends[i] - start);
  }
  // The record as the full parser gives it.
  void ToRecord(CsvRecord& record) const;
};

struct CsvError {
  int64 line = 0;
  std::string message;
};

// Reads the records of a text that begins at the start of a record.
// A line without any character is a record without fields.
class CsvParser {
 public:
  CsvParser(std::string_view text, char delimiter, int64 first_line);

  // The next record; false at the end of the text or at an error.
  bool Next(CsvRecord& record);
  // The same without the fast path for plain lines: the same records and
  // errors, for holding that path against the full parser.
  bool NextGeneral(CsvRecord& record);
  // The next record when it is plain and has at most PlainRow::kMaxFields
  // fields; false, with nothing consumed, for Next to take it.
  bool NextPlainRow(PlainRow& row);

  // Set when Next stopped at malformed text.
  const std::optional<CsvError>& error() const { return error_; }

  // Where the next record begins, and its line.
  std::size_t offset() const { return position_; }
  int64 line() const { return line_; }

 private:
  bool Fail(int64 line, std::string message);
  // The record at position_ when it has no quote and no carriage return
  // and ends with a line feed, as most do; false, with nothing consumed,
  // for the full parser to take it.
  [[gnu::always_inline]] inline bool NextPlain(CsvRecord& record);
  // The scan of both: each field's end offered to fields.Add (which may
  // refuse it, and the record with it), the record's line feed returned in
  // end.
  template <typename Fields>
  [[gnu::always_inline]] inline bool ScanPlain(Fields& fields, std::size_t& end);
  // Marks the kBlock bytes from at (false when fewer are left): the
  // record scan then reads bit masks instead of bytes.
  bool LoadBlock(std::size_t at);
  static constexpr std::size_t kBlock = 64;

  std::string_view text_;
  char delimiter_;
  // The bytes that end an unquoted field's text: the delimiter, CR, LF and
  // the quote (which may not stand inside one).
  std::array<bool, 256> ends_field_{};
  // One bit per byte of [block_start_, block_start_ + kBlock): the
  // delimiters, the line feeds, and the quotes and carriage returns.
  std::size_t block_start_ = 0;
  std::size_t block_end_ = 0;  // no block loaded yet
  std::uint64_t block_delimiters_ = 0;
  std::uint64_t block_line_feeds_ = 0;
  std::uint64_t block_others_ = 0;
  std::size_t position_ = 0;
  int64 line_;
  std::optional<CsvError> error_;
};

// Inline: the lane of plain rows takes a record with each call.
template <typename Fields>
inline bool CsvParser::ScanPlain(Fields& fields, std::size_t& end) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
#if defined(__SSE2__)
    // A record of fewer than 32 bytes, as most are, from the masks of two
    // loads at its start, where the text runs on that far.
    if (text_.size() - position_ >= 32) {
      const char* const start = text_.data() + position_;
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 16));
      auto mask = [&](char c) {
        const __m128i bytes = _mm_set1_epi8(c);
        return static_cast<std::uint32_t>(
                   static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, bytes)))) |
               static_cast<std::uint32_t>(
                   static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(second, bytes))))
                   << 16;
      };
      const std::uint32_t line_feeds = mask('\n');
      if (line_feeds != 0) {
        const auto size = static_cast<unsigned>(std::countr_zero(line_feeds));
        const std::uint32_t inside = (std::uint32_t{1} << size) - 1;
        if (((mask('"') | mask('\r')) & inside) != 0) return false;
        for (std::uint32_t delimiters = mask(delimiter_) & inside; delimiters != 0;
             delimiters &= delimiters - 1) {
          if (!fields.Add(position_ + static_cast<std::size_t>(std::countr_zero(delimiters)))) {
            return false;
          }
        }
        end = position_ + size;
        return fields.Add(end);
      }
    }
#endif
    for (std::size_t at = position_;; at = block_end_) {
      // The block holds at, or the next one begins there; records only
      // move forward, so a block once loaded serves every record in it. A
      // record scanned again after a refusal may begin before the block
      // its scan reached.
      if ((at >= block_end_ || at < block_start_) && !LoadBlock(at)) return false;
      const auto shift = static_cast<unsigned>(at - block_start_);
      const std::uint64_t line_feeds = block_line_feeds_ >> shift;
      // The bits of the record's bytes: up to its line feed.
      const std::uint64_t inside =
          line_feeds == 0 ? ~std::uint64_t{0} : (line_feeds & -line_feeds) - 1;
      if ((block_others_ >> shift) & inside) return false;
      for (std::uint64_t delimiters = (block_delimiters_ >> shift) & inside; delimiters != 0;
           delimiters &= delimiters - 1) {
        if (!fields.Add(at + static_cast<std::size_t>(std::countr_zero(delimiters)))) return false;
      }
      if (line_feeds != 0) {
        end = at + static_cast<std::size_t>(std::countr_zero(line_feeds));
        return fields.Add(end);
      }
    }
  }
}

inline bool CsvParser::NextPlainRow(PlainRow& row) {
  if (error_ || position_ >= text_.size() || text_[position_] == '\n') return false;
  // The ends as offsets from the record's start; a record of more fields
  // than the row holds is refused.
  struct Ends {
    PlainRow& row;
    std::size_t start;
    std::size_t count = 0;
    bool Add(std::size_t end) {
      if (count == PlainRow::kMaxFields) return false;
      row.ends[count++] = static_cast<std::uint32_t>(end - start);
      return true;
    }
  } ends{row, position_};
  // The offsets are 32 bits: a longer record (which a chunk never holds)
  // goes to the full parser.
  if (text_.size() - position_ > std::numeric_limits<std::uint32_t>::max()) return false;
  std::size_t end = 0;
  if (!ScanPlain(ends, end)) return false;
  row.begin = text_.data() + position_;
  row.size = end - position_;
  row.fields = ends.count;
  row.line = line_;
  row.text_end = text_.data() + text_.size();
  position_ = end + 1;
  ++line_;
  return true;
}

// Finds the ends of records in text read piece by piece from a record
// start: a line feed outside quotes ends a record. Counting quotes is
// enough for that in well-formed text; malformed text is left for the
// parser to report.
class RecordBoundaryScanner {
 public:
  // Scans the bytes [scanned(), text.size()) of text, which grows between calls.
  void Scan(std::string_view text);

  std::size_t scanned() const { return scanned_; }
  // Just behind the last record end seen, 0 when none yet.
  std::size_t last_record_end() const { return last_record_end_; }
  // Line feeds before last_record_end().
  int64 lines_before_last_end() const { return lines_before_last_end_; }

 private:
  std::size_t scanned_ = 0;
  bool in_quotes_ = false;
  std::size_t last_record_end_ = 0;
  int64 lines_ = 0;
  int64 lines_before_last_end_ = 0;
};

}  // namespace batch
