#include "batch/column_writer.h"

#include <charconv>

namespace batch {
namespace {

constexpr std::size_t kCodeRoom = 12;  // a sign and the ten digits of any int32

}  // namespace

template <std::size_t N>
char* ColumnWriter::Room() {
  static_assert(N + 1 <= kCapacity, "a column the writer cannot hold");
  if (kCapacity - used_ < N + 1) Flush();
  buffer_[used_++] = delimiter_;
  return buffer_ + used_;
}

void ColumnWriter::Flush() {
  out_.append(buffer_, used_);
  used_ = 0;
}

void ColumnWriter::Empty() { Room<0>(); }

void ColumnWriter::Character(char c) {
  char* p = Room<1>();
  if (c != '\0') {
    *p = c;
    ++used_;
  }
}

bool ColumnWriter::Conversion(const char* text, DecimalParts& parts) {
  char* p = Room<kPlainConversionRoom>();
  char* end = WriteConversionPlain(text, p, parts, decimal_);
  if (end == nullptr) return false;  // the delimiter stands: an empty column
  used_ += static_cast<std::size_t>(end - p);
  return true;
}

bool ColumnWriter::Conversion(const exact::Decimal& value, char (&digits)[kDecimalDigitsRoom],
                              DecimalParts& parts) {
  char* p = Room<kPlainConversionRoom>();
  char* end = WriteDecimalPlain(value, digits, p, parts, decimal_);
  if (end == nullptr) return false;
  used_ += static_cast<std::size_t>(end - p);
  return true;
}

void ColumnWriter::Units(bool negative, std::uint64_t units, int32 decimals) {
  char* p = Room<kPlainUnitsRoom>();
  used_ += static_cast<std::size_t>(WriteUnitsPlain(negative, units, decimals, p, decimal_) - p);
}

void ColumnWriter::Code(int32 code) {
  char* p = Room<kCodeRoom>();
  used_ += static_cast<std::size_t>(std::to_chars(p, p + kCodeRoom, code).ptr - p);
}

}  // namespace batch
