// The columns a batch run adds behind a row, put together on the stack and
// appended to the output row in one piece. Every piece is measured before
// it is written: one that does not fit the room left sends what is there
// to the output first, and a piece larger than the whole room cannot be
// asked for (its bound is checked when the writer is compiled), so no text
// is ever cut or written past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "batch/number_text.h"
#include "rdmirva/types.h"

namespace batch {

class ColumnWriter {
 public:
  // The columns go behind out; each begins with the delimiter. Numbers are
  // written with the decimal character.
  ColumnWriter(std::string& out, char delimiter, char decimal = '.')
      : out_(out), delimiter_(delimiter), decimal_(decimal) {}
  ~ColumnWriter() { Flush(); }
  ColumnWriter(const ColumnWriter&) = delete;
  ColumnWriter& operator=(const ColumnWriter&) = delete;

  // The columns of every row are written inline: a row writes four.
  void Empty() { Room<0>(); }  // a column with nothing in it
  // A column of one character; empty for NUL.
  void Character(char c) {
    char* p = Room<1>();
    *p = c;
    used_ += c != '\0' ? 1 : 0;
  }
  // A text as the conversion writes its amounts ("5113e-2"), as a plain
  // decimal; parts gets its parts. False, and the column left empty, for a
  // text of another form (WriteConversionPlain).
  bool Conversion(const char* text, DecimalParts& parts);
  // The same for an exact result as a decimal (WriteDecimalPlain); parts
  // points into digits.
  bool Conversion(const exact::Decimal& value, char (&digits)[kDecimalDigitsRoom],
                  DecimalParts& parts);
  // The two columns of a conversion on words: the converted amount and the
  // part cut off (WriteWordsPlain).
  void Words(const exact::WordResult& words) {
    char* p = Room<kPlainWordsRoom>();
    used_ += static_cast<std::size_t>(WriteWordsPlain(words, delimiter_, p, decimal_) - p);
  }
  void Code(int32 code) {
    char* p = Room<kCodeRoom>();
    if (code == 0) {
      // The code of nearly every row.
      *p = '0';
      ++used_;
      return;
    }
    CodeDigits(code, p);
  }

  // The row's line end behind the columns, sent on with them: no column
  // (no delimiter) of its own.
  void LineEnd(std::string_view line_end) {
    if (line_end.size() == 1 && used_ < kCapacity) {
      // A line feed, as most ledgers end their lines.
      buffer_[used_++] = line_end.front();
      return;
    }
    if (kCapacity - used_ < line_end.size()) Flush();
    if (line_end.size() > kCapacity) {
      out_.append(line_end);
      return;
    }
    // One or two bytes: a loop, where a copy of a size unknown here is a call.
    for (const char c : line_end) buffer_[used_++] = c;
  }

  // Sends the columns written so far to the output.
  void Flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

  // Bytes the writer holds before it sends them on.
  static constexpr std::size_t kCapacity = 256;

 private:
  static constexpr std::size_t kCodeRoom = 12;  // a sign and the ten digits of any int32

  // Writes the delimiter and returns room for N bytes behind it.
  template <std::size_t N>
  char* Room() {
    static_assert(N + 1 <= kCapacity, "a column the writer cannot hold");
    if (kCapacity - used_ < N + 1) Flush();
    buffer_[used_++] = delimiter_;
    return buffer_ + used_;
  }
  void CodeDigits(int32 code, char* p);

  std::string& out_;
  const char delimiter_;
  const char decimal_;
  char buffer_[kCapacity];
  std::size_t used_ = 0;
};

}  // namespace batch
