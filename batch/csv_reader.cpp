#include "batch/csv_reader.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace batch {
namespace {

constexpr char kQuote = '"';
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';

#if !defined(__SSE2__)
// Words of eight bytes where SSE2 is missing.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Fu;
constexpr std::uint64_t kQuoteWord = kEveryByte * static_cast<unsigned char>(kQuote);
constexpr std::uint64_t kLineFeedWord = kEveryByte * static_cast<unsigned char>(kLineFeed);
constexpr std::uint64_t kCarriageReturnWord =
    kEveryByte * static_cast<unsigned char>(kCarriageReturn);
// Moves the high bit of byte k to bit 56 + k: the partial products of
// bit 8k + 7 land on distinct places.
constexpr std::uint64_t kGatherBits = 0x0102040810204080u;

// The high bit of exactly the zero bytes of v: adding 0x7F to the low seven
// bits of a byte carries into its high bit unless they are all zero, and
// never into the next byte.
constexpr std::uint64_t ZeroBytes(std::uint64_t v) {
  return ~(((v & kLowBits) + kLowBits) | v | kLowBits);
}
#endif

// Sixteen bytes at a time, as the reader runs over every byte of the input
// on one thread: a lane of the comparison is all ones for a line feed, and
// subtracting it counts one in that lane. A lane holds up to 255 counts;
// they are added up before it could overflow.
int64 CountLineFeeds(std::string_view text) {
  using Lanes = unsigned char __attribute__((vector_size(16)));
  constexpr std::size_t kLanes = sizeof(Lanes);
  constexpr std::size_t kMaxBlocks = 255;
  constexpr Lanes kLineFeeds = {kLineFeed, kLineFeed, kLineFeed, kLineFeed, kLineFeed, kLineFeed,
                                kLineFeed, kLineFeed, kLineFeed, kLineFeed, kLineFeed, kLineFeed,
                                kLineFeed, kLineFeed, kLineFeed, kLineFeed};
  const char* p = text.data();
  std::size_t left = text.size();
  int64 count = 0;
  while (left >= kLanes) {
    const std::size_t blocks = std::min(left / kLanes, kMaxBlocks);
    Lanes counts = {};
    for (std::size_t i = 0; i < blocks; ++i, p += kLanes) {
      Lanes bytes;
      std::memcpy(&bytes, p, kLanes);
      counts -= reinterpret_cast<Lanes>(bytes == kLineFeeds);
    }
    left -= blocks * kLanes;
    for (std::size_t lane = 0; lane < kLanes; ++lane) count += counts[lane];
  }
  return count + static_cast<int64>(std::count(p, p + left, kLineFeed));
}

}  // namespace

std::string_view UnescapedValue(const CsvField& field, std::string& scratch) {
  scratch.clear();
  for (std::size_t i = 0; i < field.text.size(); ++i) {
    scratch.push_back(field.text[i]);
    // The parser has checked that quotes inside come in pairs.
    if (field.text[i] == kQuote) ++i;
  }
  return scratch;
}

CsvParser::CsvParser(std::string_view text, char delimiter, int64 first_line)
    : text_(text), delimiter_(delimiter), line_(first_line) {
  assert(delimiter != kQuote && delimiter != kLineFeed && delimiter != kCarriageReturn);
  for (const char c : {delimiter, kLineFeed, kCarriageReturn, kQuote}) {
    ends_field_[static_cast<unsigned char>(c)] = true;
  }
}

bool CsvParser::LoadBlock(std::size_t at) {
  if (text_.size() - at < kBlock) return false;
  const char* const data = text_.data() + at;
  std::uint64_t delimiters = 0, line_feeds = 0, others = 0;
#if defined(__SSE2__)
  // Sixteen bytes a step, each comparison's lanes gathered into 16 bits.
  const __m128i delimiter = _mm_set1_epi8(delimiter_);
  const __m128i line_feed = _mm_set1_epi8(kLineFeed);
  const __m128i quote = _mm_set1_epi8(kQuote);
  const __m128i carriage_return = _mm_set1_epi8(kCarriageReturn);
  for (std::size_t i = 0; i < kBlock; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto bits = [](__m128i mask) {
      return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(mask)));
    };
    delimiters |= bits(_mm_cmpeq_epi8(bytes, delimiter)) << i;
    line_feeds |= bits(_mm_cmpeq_epi8(bytes, line_feed)) << i;
    others |=
        bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, carriage_return)))
        << i;
  }
#else
  // Eight bytes a step: the high bit of each matching byte, gathered into
  // eight bits by a multiplication whose partial products never overlap.
  const std::uint64_t delimiter = kEveryByte * static_cast<unsigned char>(delimiter_);
  auto bits = [](std::uint64_t zero_bytes) { return ((zero_bytes >> 7) * kGatherBits) >> 56; };
  for (std::size_t i = 0; i < kBlock; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, sizeof word);
    delimiters |= bits(ZeroBytes(word ^ delimiter)) << i;
    line_feeds |= bits(ZeroBytes(word ^ kLineFeedWord)) << i;
    others |= bits(ZeroBytes(word ^ kQuoteWord) | ZeroBytes(word ^ kCarriageReturnWord)) << i;
  }
#endif
  block_start_ = at;
  block_end_ = at + kBlock;
  block_delimiters_ = delimiters;
  block_line_feeds_ = line_feeds;
  block_others_ = others;
  return true;
}

bool CsvParser::NextPlain(CsvRecord& record) {
  // The fields as spans of the text, each from behind the one before.
  struct Spans {
    CsvRecord& record;
    const char* data;
    std::size_t start;
    bool Add(std::size_t end) {
      record.fields.push_back({std::string_view(data + start, end - start), false});
      start = end + 1;
      return true;
    }
  } spans{record, text_.data(), position_};
  std::size_t end = 0;
  if (!ScanPlain(spans, end)) return false;
  record.raw = text_.substr(position_, end - position_);
  record.line_end = text_.substr(end, 1);
  position_ = end + 1;
  ++line_;
  return true;
}

void PlainRow::ToRecord(CsvRecord& record) const {
  record.fields.clear();
  for (std::size_t i = 0; i < fields; ++i) record.fields.push_back({Field(i), false});
  record.raw = std::string_view(begin, size);
  record.line_end = std::string_view(begin + size, 1);
  record.line = line;
}

bool CsvParser::Fail(int64 line, std::string message) {
  error_ = CsvError{line, std::move(message)};
  return false;
}

bool CsvParser::Next(CsvRecord& record) {
  // A record that begins with a line feed is an empty line, which the full
  // reading tells; a plain line goes without it.
  if (!error_ && position_ < text_.size() && text_[position_] != kLineFeed) {
    record.fields.clear();
    record.line = line_;
    if (NextPlain(record)) return true;
  }
  return NextGeneral(record);
}

bool CsvParser::NextGeneral(CsvRecord& record) {
  if (error_) return false;
  const std::size_t size = text_.size();
  const char* data = text_.data();
  if (position_ >= size) return false;
  record.fields.clear();
  record.line = line_;
  // An empty line is a record without fields.
  const std::size_t empty_end = data[position_] == kLineFeed ? 1
                                : data[position_] == kCarriageReturn && position_ + 1 < size &&
                                        data[position_ + 1] == kLineFeed
                                    ? 2
                                    : 0;
  if (empty_end != 0) {
    record.raw = text_.substr(position_, 0);
    record.line_end = text_.substr(position_, empty_end);
    position_ += empty_end;
    ++line_;
    return true;
  }
  const std::size_t start = position_;
  std::size_t p = position_;
  std::size_t line_end_size = 0;
  for (;;) {
    if (p < size && data[p] == kQuote) {
      const int64 opened = line_;
      const std::size_t begin = ++p;
      bool escaped = false;
      for (;;) {
        const void* quote = std::memchr(data + p, kQuote, size - p);
        if (quote == nullptr) {
          return Fail(opened, "a quoted field opened on this line is not closed");
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(quote) - data);
        line_ += CountLineFeeds(text_.substr(p, at - p));
        p = at + 1;
        if (p < size && data[p] == kQuote) {
          escaped = true;
          ++p;
          continue;
        }
        break;
      }
      record.fields.push_back({text_.substr(begin, p - 1 - begin), escaped});
      if (p == size) break;
      if (data[p] == delimiter_) {
        ++p;
        continue;
      }
      if (data[p] == kLineFeed) {
        line_end_size = 1;
        break;
      }
      if (data[p] == kCarriageReturn && p + 1 < size && data[p + 1] == kLineFeed) {
        line_end_size = 2;
        break;
      }
      return Fail(line_, "a closing quote must be followed by the delimiter or the line end");
    }

    const std::size_t begin = p;
    while (p < size && !ends_field_[static_cast<unsigned char>(data[p])]) ++p;
    record.fields.push_back({text_.substr(begin, p - begin), false});
    if (p == size) break;
    const char c = data[p];
    if (c == delimiter_) {
      ++p;
      continue;
    }
    if (c == kLineFeed) {
      line_end_size = 1;
      break;
    }
    if (c == kCarriageReturn) {
      if (p + 1 < size && data[p + 1] == kLineFeed) {
        line_end_size = 2;
        break;
      }
      return Fail(line_, "a carriage return outside quotes must be followed by a line feed");
    }
    return Fail(line_,
                "a quote inside an unquoted field (quote the whole field, doubling the quote)");
  }

  record.raw = text_.substr(start, p - start);
  record.line_end = text_.substr(p, line_end_size);
  position_ = p + line_end_size;
  if (line_end_size != 0) ++line_;
  return true;
}

void RecordBoundaryScanner::Scan(std::string_view text) {
  std::size_t pos = scanned_;
  const std::size_t size = text.size();
  while (pos < size) {
    const void* quote = std::memchr(text.data() + pos, kQuote, size - pos);
    const std::size_t segment_end =
        quote == nullptr ? size
                         : static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
    const std::string_view segment = text.substr(pos, segment_end - pos);
    const int64 feeds = CountLineFeeds(segment);
    lines_ += feeds;
    if (!in_quotes_ && feeds != 0) {
      last_record_end_ = pos + segment.rfind(kLineFeed) + 1;
      lines_before_last_end_ = lines_;
    }
    if (quote == nullptr) break;
    in_quotes_ = !in_quotes_;
    pos = segment_end + 1;
  }
  scanned_ = size;
}

}  // namespace batch
