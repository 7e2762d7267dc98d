/*
 * SELVARAN handles: conversion of many money amounts between the euro and
 * the national currencies that joined it, on an explicit steering-data
 * file, in doubles exactly as TARVINEL computes or on exact decimals.
 *
 * This header is the manual of the shared library libselvaran_handle. It
 * compiles as C (C99 or later) and as C++. The library libselvaran with
 * its one function TARVINEL is a separate library and unchanged.
 *
 * BUILDING A HOST
 *
 *   #include <selvaran_handle.h>, link libselvaran_handle (SONAME
 *   libselvaran_handle.so.1):
 *     pkg-config:  cc host.c $(pkg-config --cflags --libs selvaran-handle)
 *     CMake:       find_package(selvaran 1 REQUIRED)
 *                  target_link_libraries(host PRIVATE selvaran::handle)
 *   The library needs the C and C++ runtime libraries and nothing else.
 *
 * VERSIONS
 *
 *   The SONAME carries the major version. Within a major version functions
 *   are only added, no function's signature or documented result changes,
 *   and no structure is ever exchanged except selvaran_column, whose layout
 *   is fixed for the major version. selvaran_handle_version() returns the
 *   version of the library loaded, SELVARAN_HANDLE_VERSION the one this
 *   header describes; a host built against minor m runs on any library of
 *   the same major version whose minor is m or later.
 *
 * HANDLES AND STEERING DATA
 *
 *   A handle is opened on a steering-data file named by its path (no
 *   environment variable is read) and a project, the application name of
 *   the file's project entry (NULL or "" for eight blanks, as TARVINEL;
 *   a shorter name is padded with blanks to eight characters). Opening
 *   reads the file; a file that does not load is refused with its code
 *   (489, 442, 443) and no handle is made.
 *
 *   A handle keeps what it read of the file, for every booking date it
 *   met, as long as the file keeps its identity: its device, inode, size
 *   and modification and change times in nanoseconds. Every conversion
 *   call checks that identity once (one stat of the path, whatever the
 *   number of rows) and starts afresh when it changed; selvaran_check
 *   makes the same check at once. File times are coarse, so a file
 *   written less than two seconds before it was read is read again at the
 *   next call, until it is older. This assumes a local file system; a
 *   network file system's attribute cache can delay a change. A file that
 *   is gone or no longer loads gives its code (489 and the rest) to every
 *   row of a call until it loads again.
 *
 *   A handle may be used from several threads at once; calls on different
 *   dates do not wait for each other except while a date is first read.
 *   selvaran_close must not run while a call on the same handle runs.
 *
 * ENGINES
 *
 *   SELVARAN_ENGINE_DOUBLE computes in IEEE doubles, row for row what
 *   TARVINEL returns for the same amount, codes, rates and date (the
 *   same amount and cut-off texts, phase and code) once the row passed
 *   the checks below.
 *
 *   SELVARAN_ENGINE_EXACT computes on exact decimals: the amount (at most
 *   28 digits) and the market rates (at most 19) as the decimals given,
 *   the fixed rates as the exact values of their texts, the euro amount
 *   between two national currencies rounded to three decimals, the result
 *   to the target's minor unit, halves away from zero. This is the legal
 *   result: 9500 EUR to DEM at 1.95583 gives 18580.39, where the double
 *   engine gives 18580.38. A double given to it is taken as the shortest
 *   decimal text that reads back as that double (0.1 as "0.1").
 *
 *   SELVARAN_ENGINE_EXACT | SELVARAN_ROUNDING_BG_PAYMENTS rounds by
 *   Bulgaria's rule for wages, pensions and other payments converted from
 *   BGN to EUR: the exact euro amount is cut to three decimals; a third
 *   decimal other than 0 raises it to the next cent away from zero, else
 *   the cut to two decimals stands (2000 BGN gives 1022.59 EUR where the
 *   general rule gives 1022.58; 1000.29 BGN gives 511.44; a negative
 *   amount mirrors the positive one). The cut-off part can then reach
 *   almost a cent. A row of another pair gets 709; the rule with the
 *   double engine is refused with 711.
 *
 *   Both engines follow the selection rules of TARVINEL (tarvinel.h): a
 *   currency has a fixed rate when the file lists it with a rate that
 *   applies at the booking date; any other code converts at the market
 *   rate given for it. A market rate that the conversion needs and that
 *   is zero or absent gives 463.
 *
 * COLUMNS
 *
 *   An input column is a selvaran_column: data points at the first row,
 *   kind says what a row holds, width is the number of bytes per row of
 *   a text column. A text is the bytes of its row up to the first NUL or
 *   the width, whichever comes first, so C strings in fixed buffers and
 *   NUL-padded fixed-width arrays (numpy "S" arrays) both serve.
 *
 *   column      kinds                 contents
 *   from, to    TEXT                  currency code: three letters, in
 *                                     either case, blanks and tabs around
 *                                     them ignored (as selvaran batch
 *                                     reads a ledger)
 *   amount      DOUBLE or TEXT        the amount; a text is a decimal
 *                                     [+-]digits[.digits][(e|E)[+-]digits]
 *   date        INT32 or TEXT         booking date YYYYMMDD, a calendar
 *                                     date of the years 1 to 9999; 0 and
 *                                     99999999 (texts: "", "00000000",
 *                                     "99999999") stand for today's local
 *                                     date
 *   rate_from,  ABSENT, DOUBLE        market rates in units per euro of
 *   rate_to     or TEXT               the source and the target currency;
 *                                     absent or an empty text is no rate
 *                                     (zero)
 *
 * RESULTS
 *
 *   Every output is an array of one element per row, or of
 *   SELVARAN_DIGITS_SIZE bytes per row for the digit texts; every output
 *   but code may be NULL when not wanted.
 *
 *   amount_digits  the converted amount as an integer text "[-]digits"
 *                  (NUL-padded to SELVARAN_DIGITS_SIZE bytes) and
 *   amount_scale   its scale: the amount is digits x 10^-scale. The scale
 *                  is 2 for a currency with hundredths and 0 for one in
 *                  whole units. The exact engine's results have up to 28
 *                  digits, more than a 64-bit integer holds, hence a text;
 *                  strtoll reads it for the double engine within its range,
 *                  a decimal type (Python's Decimal, numeric, __int128)
 *                  reads it for both.
 *   cut_digits     the part the final rounding cut off, the unrounded
 *   cut_scale      result minus the rounded one, in the same form with
 *                  scale 10: "-8118804" with 10 is -0.0008118804.
 *   phase          '1', '2' or '3', the phase of the booking date.
 *   code           0 or the row's code (below).
 *
 *   A row that fails has the empty text and scale 0 as its amount. Its
 *   cut-off part is "0" (scale 0) when the conversion itself refused it
 *   (462, 463, 464), else the empty text. Its phase is '\0' unless the
 *   steering data of its date were loaded.
 *
 * RESULT CODES
 *
 *   code name                             meaning
 *      0 SELVARAN_OK                      converted
 *    403 SELVARAN_NULL_ARGUMENT           a required pointer is NULL (call)
 *    442 SELVARAN_NO_RECORD               the steering-data file holds no
 *                                         record
 *    443 SELVARAN_NO_PROJECT              the file has no project entry of
 *                                         the handle's project
 *    444 SELVARAN_INTERNAL                internal failure (out of memory)
 *    462 SELVARAN_UNDEFINED_SELECTION     undefined currency selection (a
 *                                         guard that valid rows never reach)
 *    463 SELVARAN_NO_MARKET_RATE          a market rate the conversion needs
 *                                         is zero or absent
 *    464 SELVARAN_NOT_REPRESENTABLE       a value leaves the engine's range
 *                                         or a result text does not fit
 *    489 SELVARAN_FILE_ERROR              the steering-data file cannot be
 *                                         opened
 *    490 SELVARAN_TIME_ERROR              today's local date cannot be had
 *    701 SELVARAN_AMOUNT_NOT_NUMBER       the amount is empty or not a decimal
 *                                         number of at most 64 characters
 *    702 SELVARAN_RATE_NOT_NUMBER         a market-rate text is neither empty
 *                                         nor such a number
 *    704 SELVARAN_AMOUNT_TOO_MANY_DIGITS  exact engine: the amount has more
 *                                         than 28 digits
 *    705 SELVARAN_RATE_TOO_MANY_DIGITS    exact engine: a market rate has
 *                                         more than 19 digits
 *    706 SELVARAN_DATE_NOT_CALENDAR       the date is not a calendar date
 *                                         YYYYMMDD (nor one that stands for
 *                                         today)
 *    707 SELVARAN_CODE_NOT_LETTERS        a currency code is not three
 *                                         letters
 *    708 SELVARAN_RATE_NOT_USABLE         a market rate is negative or not
 *                                         finite (0 means no rate)
 *    709 SELVARAN_ROUNDING_NOT_FOR_PAIR   the rounding rule of the call does
 *                                         not cover the row's pair
 *    710 SELVARAN_AMOUNT_NOT_FINITE       an amount given as a double is
 *                                         infinite or NaN
 *    711 SELVARAN_BAD_ARGUMENT            an engine, rounding rule, column
 *                                         kind or width, or project the call
 *                                         does not take (call)
 *
 *   The codes below 700 are TARVINEL's and mean what they mean there. The
 *   codes 701 to 709 are those selvaran batch gives a ledger row, with the
 *   same meaning (703, a row short of fields, has no place here); 710 and
 *   711 are this library's own. The row checks 706 to 708 and 710 differ
 *   from TARVINEL, which takes any date text unchecked, cuts a longer code
 *   to three characters and treats an unknown one as a market currency,
 *   uses a negative market rate as it is and returns 464 for a non-finite
 *   amount or rate only when the conversion uses it. Here such a row is
 *   refused before it is converted, whether the rate would be used or not.
 *
 *   A call returns 0 when it converted its rows, each with its own code;
 *   403 and 711 are codes of the call: it converted nothing and, when code
 *   is not NULL, every row's code is that code and every other output is
 *   cleared.
 *
 * THREADS, MEMORY, LOCALE
 *
 *   A call allocates a few kilobytes for each distinct booking date it
 *   meets (its lookup, and from the second date on the call's memo of its
 *   dates), and the steering data of a date it reads for the first time.
 *   No call throws, writes a file or depends on the process's locale.
 *
 * EXAMPLE
 *
 *   #include <stdio.h>
 *   #include <selvaran_handle.h>
 *
 *   int main(void) {
 *     selvaran_handle* h;
 *     int32_t rc = selvaran_open("/usr/share/selvaran/MIRVA.DAT", NULL, &h);
 *     if (rc != 0) {
 *       fprintf(stderr, "open: %d %s\n", rc, selvaran_code_text(rc));
 *       return 1;
 *     }
 *     const char from[2][4] = {"EUR", "DEM"}, to[2][4] = {"DEM", "EUR"};
 *     const char amount[2][8] = {"9500", "100"};
 *     const int32_t date[2] = {20011231, 20011231};
 *     selvaran_column cfrom = {from, SELVARAN_COLUMN_TEXT, 4};
 *     selvaran_column cto = {to, SELVARAN_COLUMN_TEXT, 4};
 *     selvaran_column camount = {amount, SELVARAN_COLUMN_TEXT, 8};
 *     selvaran_column cdate = {date, SELVARAN_COLUMN_INT32, 0};
 *     selvaran_column none = {NULL, SELVARAN_COLUMN_ABSENT, 0};
 *     char digits[2][SELVARAN_DIGITS_SIZE];
 *     int8_t scale[2];
 *     int32_t code[2];
 *     rc = selvaran_convert_rows(h, SELVARAN_ENGINE_EXACT, 2, &cfrom, &cto, &camount,
 *                                &cdate, &none, &none, &digits[0][0], scale, NULL,
 *                                NULL, NULL, code);
 *     for (int i = 0; rc == 0 && i < 2; ++i) {
 *       if (code[i] == 0)
 *         printf("%s e-%d\n", digits[i], scale[i]);
 *       else
 *         printf("%d %s\n", code[i], selvaran_code_text(code[i]));
 *     }
 *     selvaran_close(h);
 *     return rc == 0 ? 0 : 1;
 *   }
 *
 *   prints "1858039 e-2" (18580.39 DEM) and "5113 e-2" (51.13 EUR).
 */
#ifndef SELVARAN_HANDLE_H
#define SELVARAN_HANDLE_H

#include <stddef.h>
#include <stdint.h>

#define SELVARAN_HANDLE_VERSION_MAJOR 1
#define SELVARAN_HANDLE_VERSION_MINOR 0
#define SELVARAN_HANDLE_VERSION_PATCH 0
/* major * 10000 + minor * 100 + patch */
#define SELVARAN_HANDLE_VERSION 10000

/* Bytes per row of amount_digits and cut_digits, the NUL included. */
#define SELVARAN_DIGITS_SIZE 32

/* Engines. */
#define SELVARAN_ENGINE_DOUBLE 0
#define SELVARAN_ENGINE_EXACT 1

/* Rounding rules of the exact engine, added to its engine argument:
 * SELVARAN_ENGINE_EXACT | SELVARAN_ROUNDING_BG_PAYMENTS. Without one the
 * result is rounded half away from zero. */
#define SELVARAN_ROUNDING_HALF_AWAY 0
#define SELVARAN_ROUNDING_BG_PAYMENTS 0x100

/* Kinds of input columns. */
#define SELVARAN_COLUMN_ABSENT 0
#define SELVARAN_COLUMN_DOUBLE 1
#define SELVARAN_COLUMN_INT32 2
#define SELVARAN_COLUMN_TEXT 3

/* Result codes. */
#define SELVARAN_OK 0
#define SELVARAN_NULL_ARGUMENT 403
#define SELVARAN_NO_RECORD 442
#define SELVARAN_NO_PROJECT 443
#define SELVARAN_INTERNAL 444
#define SELVARAN_UNDEFINED_SELECTION 462
#define SELVARAN_NO_MARKET_RATE 463
#define SELVARAN_NOT_REPRESENTABLE 464
#define SELVARAN_FILE_ERROR 489
#define SELVARAN_TIME_ERROR 490
#define SELVARAN_AMOUNT_NOT_NUMBER 701
#define SELVARAN_RATE_NOT_NUMBER 702
#define SELVARAN_AMOUNT_TOO_MANY_DIGITS 704
#define SELVARAN_RATE_TOO_MANY_DIGITS 705
#define SELVARAN_DATE_NOT_CALENDAR 706
#define SELVARAN_CODE_NOT_LETTERS 707
#define SELVARAN_RATE_NOT_USABLE 708
#define SELVARAN_ROUNDING_NOT_FOR_PAIR 709
#define SELVARAN_AMOUNT_NOT_FINITE 710
#define SELVARAN_BAD_ARGUMENT 711

#if defined(__GNUC__)
#define SELVARAN_HANDLE_API __attribute__((visibility("default")))
#else
#define SELVARAN_HANDLE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An open steering-data file; opaque. */
typedef struct selvaran_handle selvaran_handle;

/* One input column (see COLUMNS). Its layout is fixed for the major
 * version: a pointer and two 32-bit integers. */
typedef struct selvaran_column {
  const void* data;
  int32_t kind;
  int32_t width;
} selvaran_column;

/* SELVARAN_HANDLE_VERSION of the library loaded. */
SELVARAN_HANDLE_API int32_t selvaran_handle_version(void);

/* Opens a handle on the file steering_file for project (NULL or "": eight
 * blanks; at most eight characters, else 711) into *handle. Returns 0, or
 * 403, 442, 443, 444, 489, 711 with *handle set to NULL. */
SELVARAN_HANDLE_API int32_t selvaran_open(const char* steering_file, const char* project,
                                          selvaran_handle** handle);

/* Closes a handle; NULL is allowed. */
SELVARAN_HANDLE_API void selvaran_close(selvaran_handle* handle);

/* Checks the file's identity now and reads it again when it changed.
 * Returns 0, or the code of a file that does not load (the handle stays
 * usable and tries again at the next call), or 403. */
SELVARAN_HANDLE_API int32_t selvaran_check(selvaran_handle* handle);

/* Converts rows rows (see COLUMNS and RESULTS). rate_from and rate_to may
 * be NULL for absent columns. Returns 0, 403 or 711. */
SELVARAN_HANDLE_API int32_t selvaran_convert_rows(
    selvaran_handle* handle, int32_t engine, size_t rows, const selvaran_column* from,
    const selvaran_column* to, const selvaran_column* amount, const selvaran_column* date,
    const selvaran_column* rate_from, const selvaran_column* rate_to, char* amount_digits,
    int8_t* amount_scale, char* cut_digits, int8_t* cut_scale, char* phase, int32_t* code);

/* Converts one amount given as texts, as one row of selvaran_convert_rows
 * with text columns (rate_from and rate_to may be NULL or "" for no rate;
 * date NULL or "" for today). amount_digits and cut_digits are buffers of
 * SELVARAN_DIGITS_SIZE bytes or NULL. Returns the row's code, or 403 or
 * 711. */
SELVARAN_HANDLE_API int32_t selvaran_convert(selvaran_handle* handle, int32_t engine,
                                             const char* from, const char* amount, const char* to,
                                             const char* date, const char* rate_from,
                                             const char* rate_to, char* amount_digits,
                                             int8_t* amount_scale, char* cut_digits,
                                             int8_t* cut_scale, char* phase);

/* The name of a code ("SELVARAN_NO_MARKET_RATE") and its meaning; both
 * static texts, "SELVARAN_UNKNOWN" and "unknown code" for a code the
 * library never gives. */
SELVARAN_HANDLE_API const char* selvaran_code_name(int32_t code);
SELVARAN_HANDLE_API const char* selvaran_code_text(int32_t code);

#ifdef __cplusplus
}
#endif

#endif /* SELVARAN_HANDLE_H */
