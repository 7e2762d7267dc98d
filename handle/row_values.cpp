/*
 * Fetches a row's amount and market rates from double or text columns, as doubles or as exact
 * decimals, and maps what goes wrong to a row code. Texts pass a length check first, then one
 * shared decimal grammar, so both engines refuse the same malformed texts. For the exact readers a
 * double column takes a detour through its shortest text.
 */
#include "handle/row_values.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "batch/number_text.h"
#include "exact/wide_integer.h"
#include "handle/row_checks.h"
#include "rdmirva/return_codes.h"

namespace handle {
namespace {

enum class TextNumber { kOk, kNotNumber, kOutOfRange };

// A decimal text as the nearest double. The grammar is the exact
// reader's; a text with more digits than it holds is still a number.
TextNumber ReadDouble(std::string_view text, double& value) {
  exact::Decimal unused;
  // Parsed only for the grammar, since from_chars alone would also take "inf" and "nan". Too many
  // digits is let through here, because a double can still be rounded from such a text.
  if (exact::ParseDecimal(text, exact::kMaxPow10Of128, unused) == exact::ParseStatus::kNotNumber) {
    return TextNumber::kNotNumber;
  }
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);  // from_chars takes no '+'
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A well-formed text such as "1e999" ends here: from_chars reports the range error and leaves
  // value as it was.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return TextNumber::kOutOfRange;
  }
  return TextNumber::kOk;
}

// The shortest text that reads back as the double, as an exact decimal.
exact::ParseStatus ShortestDecimal(double value, int max_digits, exact::Decimal& out) {
  // The longest shortest form of a double has 24 characters, as in "-2.2250738585072014e-308", so
  // to_chars cannot run out of room.
  constexpr std::size_t kShortestRoom = 32;
  char text[kShortestRoom];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return exact::ParseDecimal(std::string_view(text, static_cast<std::size_t>(result.ptr - text)),
                             max_digits, out);
}

// A number text longer than a ledger's field may hold is no number, as
// selvaran batch reads it.
bool TooLong(std::string_view text) { return text.size() > batch::kMaxNumberTextLength; }

// Lets amounts and rates share the parser's statuses while each caller names its own two codes.
int32 Refusal(exact::ParseStatus status, int32 not_number, int32 too_many_digits) {
  if (status == exact::ParseStatus::kNotNumber) return not_number;
  if (status == exact::ParseStatus::kTooManyDigits) return too_many_digits;
  return Rc0000;
}

}  // namespace

int32 DoubleAmount(const selvaran_column& column, std::size_t row, double& amount) {
  if (column.kind == SELVARAN_COLUMN_DOUBLE) {
    amount = DoubleAt(column, row);
    return std::isfinite(amount) ? Rc0000 : SELVARAN_AMOUNT_NOT_FINITE;
  }
  const std::string_view text = TextAt(column, row);
  if (TooLong(text)) return SELVARAN_AMOUNT_NOT_NUMBER;
  switch (ReadDouble(text, amount)) {
    case TextNumber::kOk:
      return Rc0000;
    case TextNumber::kNotNumber:
      return SELVARAN_AMOUNT_NOT_NUMBER;
    case TextNumber::kOutOfRange:
      break;
  }
  return Rc02_NichtDarstellbar;
}

int32 DoubleRate(const selvaran_column* column, std::size_t row, double& rate) {
  // Set before any return, so that an absent column or an empty text leaves the rate at zero,
  // which stands for no rate.
  rate = 0.0;
  if (column == nullptr || column->kind == SELVARAN_COLUMN_ABSENT) return Rc0000;
  if (column->kind == SELVARAN_COLUMN_DOUBLE) {
    rate = DoubleAt(*column, row);
    return CheckRate(rate);
  }
  const std::string_view text = TextAt(*column, row);
  if (text.empty()) return Rc0000;
  if (TooLong(text)) return SELVARAN_RATE_NOT_NUMBER;
  switch (ReadDouble(text, rate)) {
    case TextNumber::kOk:
      return CheckRate(rate);
    case TextNumber::kNotNumber:
      return SELVARAN_RATE_NOT_NUMBER;
    case TextNumber::kOutOfRange:
      break;
  }
  // A negative rate is refused with the same code whatever its size: "-1e999" gives
  // SELVARAN_RATE_NOT_USABLE like "-1", while "1e999" gives Rc02_NichtDarstellbar. The text is not
  // empty here, so front() is valid.
  return text.front() == '-' ? int32{SELVARAN_RATE_NOT_USABLE} : int32{Rc02_NichtDarstellbar};
}

int32 ExactAmount(const selvaran_column& column, std::size_t row, exact::Decimal& amount) {
  if (column.kind == SELVARAN_COLUMN_DOUBLE) {
    const double value = DoubleAt(column, row);
    if (!std::isfinite(value)) return SELVARAN_AMOUNT_NOT_FINITE;
    return Refusal(ShortestDecimal(value, exact::kMaxAmountDigits, amount),
                   SELVARAN_AMOUNT_NOT_NUMBER, SELVARAN_AMOUNT_TOO_MANY_DIGITS);
  }
  const std::string_view text = TextAt(column, row);
  if (TooLong(text)) return SELVARAN_AMOUNT_NOT_NUMBER;
  return Refusal(exact::ParseDecimal(text, exact::kMaxAmountDigits, amount),
                 SELVARAN_AMOUNT_NOT_NUMBER, SELVARAN_AMOUNT_TOO_MANY_DIGITS);
}

int32 ExactRate(const selvaran_column* column, std::size_t row, exact::Decimal& rate) {
  rate = exact::Decimal{};
  if (column == nullptr || column->kind == SELVARAN_COLUMN_ABSENT) return Rc0000;
  int32 code;
  if (column->kind == SELVARAN_COLUMN_DOUBLE) {
    const double value = DoubleAt(*column, row);
    // Has to come before the conversion to text, as infinities and NaN have no decimal form.
    code = CheckRate(value);
    if (code != Rc0000) return code;
    code = Refusal(ShortestDecimal(value, exact::kMaxRateDigits, rate), SELVARAN_RATE_NOT_NUMBER,
                   SELVARAN_RATE_TOO_MANY_DIGITS);
  } else {
    const std::string_view text = TextAt(*column, row);
    if (text.empty()) return Rc0000;
    if (TooLong(text)) return SELVARAN_RATE_NOT_NUMBER;
    code = Refusal(exact::ParseDecimal(text, exact::kMaxRateDigits, rate), SELVARAN_RATE_NOT_NUMBER,
                   SELVARAN_RATE_TOO_MANY_DIGITS);
  }
  // Catches negative texts, which have not been through CheckRate. A negative zero, "-0" or the
  // double -0.0, passes as no rate. An earlier refusal keeps its code, so a negative text with too
  // many digits is reported for its digits.
  if (code == Rc0000 && rate.negative && !rate.IsZero()) return SELVARAN_RATE_NOT_USABLE;
  return code;
}

}  // namespace handle
