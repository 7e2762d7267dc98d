/* Converts rows given as arguments in one call of the handle library:
 *
 *   handle_c_host STEERING_FILE double|exact FROM AMOUNT TO DATE [FROM AMOUNT TO DATE ...]
 *
 * prints one line per row, and exits 1 when a row failed. */
#include <selvaran_handle.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kFields = 4, kCode = 4, kAmount = 40, kDate = 9, kMaxRows = 16 };

int main(int argc, char** argv) {
  if (argc < 3 + kFields || (argc - 3) % kFields != 0 || (argc - 3) / kFields > kMaxRows) {
    fprintf(stderr, "usage: %s FILE double|exact FROM AMOUNT TO DATE...\n", argv[0]);
    return 2;
  }
  const int32_t engine =
      strcmp(argv[2], "exact") == 0 ? SELVARAN_ENGINE_EXACT : SELVARAN_ENGINE_DOUBLE;
  const size_t rows = (size_t)(argc - 3) / kFields;
  /* Fixed-width columns, NUL-padded; a longer argument is cut to the width
   * and then refused by the row checks as a host's bad data would be. */
  char from[kMaxRows][kCode] = {{0}}, to[kMaxRows][kCode] = {{0}};
  char amount[kMaxRows][kAmount] = {{0}}, date[kMaxRows][kDate] = {{0}};
  for (size_t i = 0; i < rows; ++i) {
    char** row = argv + 3 + i * kFields;
    strncpy(from[i], row[0], kCode);
    strncpy(amount[i], row[1], kAmount);
    strncpy(to[i], row[2], kCode);
    strncpy(date[i], row[3], kDate);
  }
  selvaran_handle* handle;
  int32_t rc = selvaran_open(argv[1], NULL, &handle);
  if (rc != SELVARAN_OK) {
    fprintf(stderr, "open: %d %s: %s\n", (int)rc, selvaran_code_name(rc), selvaran_code_text(rc));
    return 1;
  }
  const selvaran_column cfrom = {from, SELVARAN_COLUMN_TEXT, kCode};
  const selvaran_column cto = {to, SELVARAN_COLUMN_TEXT, kCode};
  const selvaran_column camount = {amount, SELVARAN_COLUMN_TEXT, kAmount};
  const selvaran_column cdate = {date, SELVARAN_COLUMN_TEXT, kDate};
  char digits[kMaxRows][SELVARAN_DIGITS_SIZE], cut[kMaxRows][SELVARAN_DIGITS_SIZE];
  int8_t scale[kMaxRows], cut_scale[kMaxRows];
  char phase[kMaxRows];
  int32_t code[kMaxRows];
  rc = selvaran_convert_rows(handle, engine, rows, &cfrom, &cto, &camount, &cdate, NULL, NULL,
                             &digits[0][0], scale, &cut[0][0], cut_scale, phase, code);
  selvaran_close(handle);
  if (rc != SELVARAN_OK) {
    fprintf(stderr, "convert: %d %s\n", (int)rc, selvaran_code_name(rc));
    return 1;
  }
  int failed = 0;
  for (size_t i = 0; i < rows; ++i) {
    char** row = argv + 3 + i * kFields;
    if (code[i] == SELVARAN_OK) {
      printf("%s %s = %s x 10^-%d %s (cut %s x 10^-%d, phase %c)\n", row[1], row[0], digits[i],
             scale[i], row[2], cut[i], cut_scale[i], phase[i]);
    } else {
      printf("%s %s: %d %s\n", row[1], row[0], (int)code[i], selvaran_code_name(code[i]));
      failed = 1;
    }
  }
  return failed;
}
