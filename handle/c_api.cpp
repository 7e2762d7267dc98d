// The exported C functions of libselvaran_handle: each forwards to
// handle::Handle and lets no exception cross into the host.
#include <cstring>
#include <memory>
#include <new>

#include "handle/code_texts.h"
#include "handle/handle.h"
#include "handle/selvaran_handle.h"

// Puts a C interface around a handle that converts amounts one at a time or in columns of rows.
// The opaque struct owns the C++ object: opening fills it, the check and convert calls go through
// it, and closing frees it. The single conversion is a batch of one row, so both share one path.
// Results come back as int32 codes, which the last two functions turn into a name and a meaning.
struct selvaran_handle {
  std::unique_ptr<handle::Handle> impl;
};

// Equality means no padding: with 8-byte pointers the size must be 8 + 2 * 4 = 16.
static_assert(sizeof(selvaran_column) == sizeof(void*) + 2 * sizeof(int32_t),
              "the column's layout is part of the ABI");

// The header's names of the row codes are those of their one table.
static_assert(SELVARAN_AMOUNT_NOT_NUMBER == kAmountNotNumber &&
              SELVARAN_RATE_NOT_NUMBER == kRateNotNumber &&
              SELVARAN_AMOUNT_TOO_MANY_DIGITS == kAmountTooManyDigits &&
              SELVARAN_RATE_TOO_MANY_DIGITS == kRateTooManyDigits &&
              SELVARAN_DATE_NOT_CALENDAR == kDateNotValid &&
              SELVARAN_CODE_NOT_LETTERS == kCodeNotLetters &&
              SELVARAN_RATE_NOT_USABLE == kRateNotUsable &&
              SELVARAN_ROUNDING_NOT_FOR_PAIR == kRoundingNotForPair &&
              SELVARAN_AMOUNT_NOT_FINITE == kAmountNotFinite &&
              SELVARAN_BAD_ARGUMENT == kBadArgument);

extern "C" {

int32_t selvaran_handle_version(void) { return SELVARAN_HANDLE_VERSION; }

// The out pointer is cleared first and set only after the allocation succeeds, so a failed open
// leaves it null.
int32_t selvaran_open(const char* steering_file, const char* project, selvaran_handle** handle) {
  if (handle == nullptr) return SELVARAN_NULL_ARGUMENT;
  *handle = nullptr;
  try {
    std::unique_ptr<handle::Handle> impl;
    const int32_t code = handle::Handle::Open(steering_file, project, impl);
    if (code != SELVARAN_OK) return code;
    *handle = new selvaran_handle{std::move(impl)};
    return SELVARAN_OK;
  } catch (...) {
    return SELVARAN_INTERNAL;
  }
}

// Deleting null does nothing, so a handle that never opened may be passed.
void selvaran_close(selvaran_handle* handle) { delete handle; }

int32_t selvaran_check(selvaran_handle* handle) {
  if (handle == nullptr) return SELVARAN_NULL_ARGUMENT;
  try {
    return handle->impl->Check();
  } catch (...) {
    return SELVARAN_INTERNAL;
  }
}

int32_t selvaran_convert_rows(selvaran_handle* handle, int32_t engine, size_t rows,
                              const selvaran_column* from, const selvaran_column* to,
                              const selvaran_column* amount, const selvaran_column* date,
                              const selvaran_column* rate_from, const selvaran_column* rate_to,
                              char* amount_digits, int8_t* amount_scale, char* cut_digits,
                              int8_t* cut_scale, char* phase, int32_t* code) {
  // The code array is required because the catch block below writes to it.
  if (handle == nullptr || code == nullptr) return SELVARAN_NULL_ARGUMENT;
  const handle::RowColumns in{from, to, amount, date, rate_from, rate_to};
  const handle::RowOutputs out{amount_digits, amount_scale, cut_digits, cut_scale, phase, code};
  try {
    // If this throws, rows already converted also get SELVARAN_INTERNAL, so the whole batch counts
    // as failed.
    return handle->impl->ConvertRows(engine, rows, in, out);
  } catch (...) {
    // Only an allocation fails; no row keeps a half-written result.
    for (size_t row = 0; row < rows; ++row) code[row] = SELVARAN_INTERNAL;
    return SELVARAN_INTERNAL;
  }
}

int32_t selvaran_convert(selvaran_handle* handle, int32_t engine, const char* from,
                         const char* amount, const char* to, const char* date,
                         const char* rate_from, const char* rate_to, char* amount_digits,
                         int8_t* amount_scale, char* cut_digits, int8_t* cut_scale, char* phase) {
  if (from == nullptr || amount == nullptr || to == nullptr) return SELVARAN_NULL_ARGUMENT;
  // A null optional argument becomes an empty text. The width counts the terminator: "EUR" gives
  // 4, null gives 1. The column only borrows the caller's pointer.
  auto text = [](const char* value) {
    const char* given = value != nullptr ? value : "";
    return selvaran_column{given, SELVARAN_COLUMN_TEXT,
                           static_cast<int32_t>(std::strlen(given) + 1)};
  };
  // The order here is that of the row call, with the target before the amount, unlike this
  // function's own parameters.
  const selvaran_column columns[] = {text(from), text(to),        text(amount),
                                     text(date), text(rate_from), text(rate_to)};
  int32_t code = SELVARAN_OK;
  const int32_t call = selvaran_convert_rows(
      handle, engine, 1, &columns[0], &columns[1], &columns[2], &columns[3], &columns[4],
      &columns[5], amount_digits, amount_scale, cut_digits, cut_scale, phase, &code);
  // A failure of the call wins over the row's code: with a null handle the row code stays 0 and
  // 403 is returned.
  return call != SELVARAN_OK ? call : code;
}

// Library codes are searched before row codes, so 463 gives "SELVARAN_NO_MARKET_RATE".
const char* selvaran_code_name(int32_t code) { return handle::CodeName(code); }

const char* selvaran_code_text(int32_t code) { return handle::CodeMeaning(code); }

}  // extern "C"
