/*
 * Turns plain texts into the fixed-width columns the handle API reads, runs one batch conversion
 * and folds each digits-and-scale output back into a single text. A test builds its TextColumns
 * first, passes their descriptors to Convert and compares the rows that come back.
 */
#include "tests/handle/handle_rows.h"

#include <algorithm>
#include <cstring>

namespace handletest {

// The buffer starts as NULs, so at width 3 "DE" is stored as D, E, NUL. A text of full width gets
// no terminator, and a longer one is cut.
TextColumn::TextColumn(const std::vector<std::string>& texts, int32_t width)
    : bytes_(texts.size() * static_cast<std::size_t>(width), '\0'), width_(width) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::memcpy(bytes_.data() + i * static_cast<std::size_t>(width), texts[i].data(),
                std::min(texts[i].size(), static_cast<std::size_t>(width)));
  }
}

// Points into bytes_, so the TextColumn must outlive the descriptor.
selvaran_column TextColumn::column() const { return {bytes_.data(), SELVARAN_COLUMN_TEXT, width_}; }

namespace {

// Digits "5113" with scale 2 become "5113e-2"; scale 0 adds no exponent, as in "99000".
std::string Text(const char* digits, int8_t scale) {
  std::string text(digits, strnlen(digits, SELVARAN_DIGITS_SIZE));
  if (scale != 0) text += "e-" + std::to_string(scale);
  return text;
}

}  // namespace

CallResult Convert(selvaran_handle* handle, int32_t engine, std::size_t rows,
                   const selvaran_column& from, const selvaran_column& to,
                   const selvaran_column& amount, const selvaran_column& date,
                   const selvaran_column* rate_from, const selvaran_column* rate_to) {
  // Outputs start as 'x' and -1, so a value the call leaves unwritten shows in the comparison.
  std::vector<char> amount_digits(rows * SELVARAN_DIGITS_SIZE, 'x');
  std::vector<char> cut_digits(rows * SELVARAN_DIGITS_SIZE, 'x');
  std::vector<int8_t> amount_scale(rows, -1), cut_scale(rows, -1);
  std::vector<char> phase(rows, 'x');
  std::vector<int32_t> code(rows, -1);
  CallResult result;
  result.call = selvaran_convert_rows(
      handle, engine, rows, &from, &to, &amount, &date, rate_from, rate_to, amount_digits.data(),
      amount_scale.data(), cut_digits.data(), cut_scale.data(), phase.data(), code.data());
  for (std::size_t i = 0; i < rows; ++i) {
    result.rows.push_back({Text(&amount_digits[i * SELVARAN_DIGITS_SIZE], amount_scale[i]),
                           Text(&cut_digits[i * SELVARAN_DIGITS_SIZE], cut_scale[i]), phase[i],
                           code[i]});
  }
  return result;
}

}  // namespace handletest
