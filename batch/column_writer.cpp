/*
 * Writes amounts and nonzero codes straight into the writer's buffer: Room puts the delimiter down
 * first, and used_ then moves only past the bytes written, so a refused amount still leaves its
 * empty column.
 */
#include "batch/column_writer.h"

#include <charconv>

namespace batch {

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

void ColumnWriter::CodeDigits(int32 code, char* p) {
  // The longest code, -2147483648, takes 11 of the 12 bytes.
  used_ += static_cast<std::size_t>(std::to_chars(p, p + kCodeRoom, code).ptr - p);
}

}  // namespace batch
