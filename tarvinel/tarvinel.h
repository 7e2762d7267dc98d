/*
 * SELVARAN: conversion of money amounts between the euro and the national
 * currencies that joined it, by the fixed-rate and triangulation rules of
 * the euro changeover.
 *
 * This header is the library's manual. It declares the one function the
 * shared library exports, TARVINEL, and compiles as C (C99 or later) and
 * as C++.
 *
 * BUILDING A HOST
 *
 *   #include <tarvinel/tarvinel.h>, link libselvaran (SONAME libselvaran.so.1):
 *     pkg-config:  cc host.c $(pkg-config --cflags --libs selvaran)
 *     CMake:       find_package(selvaran 1 REQUIRED)
 *                  target_link_libraries(host PRIVATE selvaran::selvaran)
 *   The library needs the C and C++ runtime libraries and nothing else.
 *
 * STEERING DATA
 *
 *   The fixed rates, the currencies' minor units and accession dates and
 *   the key dates of the changeover come from the steering-data file named
 *   by the environment variable MIRVA_STEUDAT, or MIRVA.DAT in the current
 *   directory when it is not set. The file must hold a project entry whose
 *   application name is eight blanks (else 443).
 *
 *   The library reads and parses the file once per file identity (its path,
 *   device, inode, size, and modification and change times in nanoseconds)
 *   and derives the data of each booking date from that one read, keeping
 *   them for the next calls of that date.
 *
 *   A call for the booking date of the calling thread's last call (or of
 *   the last call that read the file) makes no system call and takes no
 *   lock: a changed file or a new MIRVA_STEUDAT is seen at the next change
 *   of date. A call for another date reads MIRVA_STEUDAT again and looks
 *   at that file's identity once (one stat): unchanged, it converts on the
 *   data already read; changed, removed or unreadable, it reads the file
 *   again and gets the codes of that read (489 and the rest). After a
 *   failed read the next call reads again.
 *
 *   File times are coarse, so a file rewritten in place with the same size
 *   within one tick of a read looks unchanged. A read is therefore trusted
 *   only when the file's times are older than the start of the read by two
 *   seconds; a file written more recently is read again at every change of
 *   date. This assumes a local file system: on a network file system the
 *   client's attribute cache can delay the sight of a change by its own
 *   timeout.
 *
 *   Only a regular file is read: a directory, a FIFO, a socket or a device
 *   named as the file gives 489, and the open never blocks. Set
 *   MIRVA_STEUDAT before the first call and before starting threads that
 *   call: setenv is not safe against concurrent calls.
 *
 * PHASES
 *
 *   The project entry gives two key dates, StichTag_Dual and StichTag_Euro.
 *   A booking date before StichTag_Dual is in phase 1, from StichTag_Dual to
 *   the day before StichTag_Euro in phase 2 (the dual period), from
 *   StichTag_Euro on in phase 3. Fixed rates apply only in phase 2, and for
 *   each currency only from its accession date on; outside them a national
 *   currency has no fixed rate and converts like a currency that is not in
 *   the file.
 *
 * FUNCTION
 *
 *   int16_t TARVINEL(char* ISO_in, double dAmount, char* ISO_out,
 *                    char* amount_out, double drate1, double drate2,
 *                    char* date, char* phase, char* round_diff);
 *
 *   Converts dAmount from the currency ISO_in to the currency ISO_out as
 *   booked on date, and returns a result code (below). Every text argument
 *   is a NUL-terminated text in a buffer of the caller, and every one is
 *   written to, the inputs included: never pass a string literal.
 *
 *   parameter   dir  buffer size        contents
 *   ISO_in      in   >= 4 bytes         source currency code. A NUL is
 *                                       written at [3], so a longer code is
 *                                       cut to its first three characters.
 *                                       "EUR" is the euro.
 *   dAmount     in   -                  the amount in the source currency.
 *   ISO_out     in   >= 4 bytes         target currency code; as ISO_in.
 *   amount_out  out  >= 32 bytes        the converted amount (format below);
 *                    (TARVINEL_TEXT_SIZE) the empty text on any failure.
 *   drate1      in   -                  market rate of the source currency in
 *                                       units per euro; used only when the
 *                                       source has no fixed rate at the date.
 *   drate2      in   -                  market rate of the target currency in
 *                                       units per euro; used only when the
 *                                       target has no fixed rate at the date.
 *   date        in   >= 9 bytes         booking date YYYYMMDD. A NUL is
 *                                       written at [8]. The empty text,
 *                                       "00000000" and "99999999" stand for
 *                                       the current local date. The date is
 *                                       not checked: pass a real date.
 *   phase       out  >= 2 bytes         "1", "2" or "3", the phase of the
 *                                       booking date; the empty text when
 *                                       the steering data were not loaded.
 *   round_diff  out  >= 32 bytes        the part cut off by the rounding
 *                    (TARVINEL_TEXT_SIZE) (format below); "0" when the
 *                                       conversion failed, the empty text
 *                                       when the steering data were not
 *                                       loaded.
 *
 * CONVERSION RULES
 *
 *   A currency "has a fixed rate" when the file lists its code with a rate
 *   that applies at the booking date; every other code, known or not,
 *   converts with the market rate the caller passes for it.
 *
 *   from        to          result
 *   euro        euro        the amount
 *   euro        fixed       amount * rate of the target
 *   euro        market      amount * drate2
 *   fixed       euro        amount / rate of the source
 *   fixed       fixed       amount / rate of the source, rounded to three
 *                           decimals (the euro amount), * rate of the target
 *   fixed       market      as fixed to fixed, with drate2 for the target
 *   market      euro        amount / drate1
 *   market      fixed       amount / drate1, rounded to three decimals,
 *                           * rate of the target
 *   market      market      amount / drate1, rounded to three decimals,
 *                           * drate2
 *
 *   A market rate of 0 is no rate: every conversion that needs drate1 or
 *   drate2 (each row above that names it) and gets 0 is refused with 463
 *   (since version 1.1; before, euro or fixed to market with drate2 == 0
 *   gave the amount 0 with code 0).
 *   The result is rounded to the target's minor unit: whole units when the
 *   file gives the target no decimal places, else hundredths (the euro and
 *   codes not in the file always get hundredths). Every rounding takes the
 *   exact value of the double and rounds halves away from zero. The
 *   arithmetic is IEEE double precision, step by step.
 *
 *   Exactness: a double holds every integer up to 2^53 exactly, so a result
 *   is exact to its unit only while its count of minor units (hundredths,
 *   or whole units for a currency without minor unit) stays below
 *   2^53 = 9007199254740992: up to 90,071,992,547,409.91 for a currency of
 *   hundredths. Beyond it the rounded amount can be off by a unit and the
 *   cut-off part is not exact (123456789012345.67 EUR to EUR gives
 *   ...45.68 with a cut-off of 0). Every step rounds on the double's exact
 *   value, so a result within a few units of 10^-10 of a half unit can
 *   round the other way than exact decimal arithmetic would.
 *
 * OUTPUT FORMATS
 *
 *   amount_out  an integer text with an optional '-', followed by "e-2" when
 *               it counts hundredths: "5113e-2" is 51.13, "99000" is 99000
 *               whole units. A negative amount that rounds to zero gives
 *               "-0e-2".
 *   round_diff  the unrounded result minus the rounded one, as an integer
 *               count of 10^-10 units of the target currency followed by
 *               "e-10": "10000000e-10" is 0.001. Its magnitude is at most
 *               half the unit of amount_out.
 *   phase       one digit, '1', '2' or '3'.
 *
 *   Both numbers are decimal texts with an exponent, so strtod, a
 *   decimal-number class or any parser that accepts an exponent reads
 *   them; amount_out plus round_diff is the unrounded result. Neither text
 *   has more than 31 characters; a result whose text would not fit is
 *   refused with 464.
 *
 *   conversion              amount_out   round_diff        meaning
 *   2.331 EUR -> EUR        233e-2       10000000e-10      2.33 + 0.001
 *   7.4 into whole units    7            4000000000e-10    7 + 0.4
 *   -0.125 EUR -> EUR       -13e-2       50000000e-10      -0.13 + 0.005
 *   100 DEM -> EUR (2)      5113e-2      -8118804e-10      51.13 - 0.0008118804
 *   100 DEM -> ITL (2)      99000        -4511700000e-10   99000 - 0.45117
 *   (2): in phase 2 with the rates 1.95583 DEM and 1936.27 ITL per euro.
 *
 * RESULT CODES
 *
 *   Each code has a named constant below (TARVINEL_RC_...), for C and C++.
 *
 *   code name                  meaning
 *      0 Rc0000                converted
 *    403 Rc00_AdresseFehlt     a text argument is a null pointer; every
 *                              other buffer is cleared as on any failure
 *    442 Rc01_EBVersFalsch     the steering-data file holds no record
 *    443 Rc01_ProjNichtGef     the file has no project entry whose
 *                              application name is eight blanks
 *    444 Rc01_SpeicherFehler   internal failure
 *    462 Rc02_KursFehlt        undefined currency selection (a guard that
 *                              valid inputs never reach)
 *    463 Rc02_MarktKursNull    a market rate the conversion needs is 0
 *                              (no market rate given)
 *    464 Rc02_NichtDarstellbar the amount or a rate used is not a finite
 *                              number, or a result text does not fit
 *                              its 32 bytes
 *    489 Rc03_DateiFehler      the steering-data file cannot be opened,
 *                              or is not a regular file
 *    490 Rc03_ZeitFehler       the current local date cannot be had
 *
 *   Outputs on failure: with 442, 443, 444, 489 and 490 the steering data
 *   were not loaded: amount_out, phase and round_diff are empty and the
 *   next call loads again. With 462, 463 and 464 phase is set, amount_out
 *   is empty and round_diff is "0".
 *
 * EXAMPLE
 *
 *   #include <stdio.h>
 *   #include <tarvinel/tarvinel.h>
 *
 *   int main(void) {
 *     char from[4] = "DEM", to[4] = "EUR", date[9] = "20011231";
 *     char amount[TARVINEL_TEXT_SIZE], phase[2], cut[TARVINEL_TEXT_SIZE];
 *     int16_t rc = TARVINEL(from, 100.0, to, amount, 0.0, 0.0, date, phase, cut);
 *     if (rc != 0) {
 *       fprintf(stderr, "TARVINEL: %d\n", rc);
 *       return 1;
 *     }
 *     printf("%s (phase %s, cut %s)\n", amount, phase, cut);
 *     return 0;
 *   }
 *
 *   prints "5113e-2 (phase 2, cut -8118804e-10)": 51.13 EUR, rounded up by
 *   0.0008118804.
 *
 * THREADS, MEMORY, LOCALE
 *
 *   TARVINEL may be called from several threads at once; threads on
 *   different dates do not wait for each other while the file stays the
 *   same, and a read of a changed file is made once, by one thread, while
 *   calls that need no read go on. A call throws nothing, writes no files
 *   and does not depend on the process's locale. A call for a date already
 *   seen with the file as it is allocates nothing. What allocates: a read
 *   of the file (one block of some kilobytes and the path's copy, the
 *   earlier read freed once no thread converts on it); the first call for a
 *   date after a read (one entry of the date table, and for a rate table
 *   not met yet one prepared block of some kilobytes); a thread's first
 *   call (its view, a few words). Memory is bounded: at most 2^18 dates
 *   are kept per read. The library has no initialisation or clean-up call.
 */
#ifndef SELVARAN_TARVINEL_H
#define SELVARAN_TARVINEL_H

#include <stdint.h>

#define TARVINEL_TEXT_SIZE 32

/* The result codes, as the table above gives them. */
#define TARVINEL_RC_CONVERTED 0           /* Rc0000 */
#define TARVINEL_RC_NULL_ARGUMENT 403     /* Rc00_AdresseFehlt */
#define TARVINEL_RC_NO_RECORD 442         /* Rc01_EBVersFalsch */
#define TARVINEL_RC_NO_PROJECT 443        /* Rc01_ProjNichtGef */
#define TARVINEL_RC_INTERNAL 444          /* Rc01_SpeicherFehler */
#define TARVINEL_RC_NO_SELECTION 462      /* Rc02_KursFehlt */
#define TARVINEL_RC_NO_MARKET_RATE 463    /* Rc02_MarktKursNull */
#define TARVINEL_RC_NOT_REPRESENTABLE 464 /* Rc02_NichtDarstellbar */
#define TARVINEL_RC_FILE_ERROR 489        /* Rc03_DateiFehler */
#define TARVINEL_RC_TIME_ERROR 490        /* Rc03_ZeitFehler */

#if defined(__GNUC__)
#define TARVINEL_API __attribute__((visibility("default")))
#else
#define TARVINEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

TARVINEL_API int16_t TARVINEL(char* ISO_in, double dAmount, char* ISO_out, char* amount_out,
                              double drate1, double drate2, char* date, char* phase,
                              char* round_diff);

#ifdef __cplusplus
}
#endif

#endif /* SELVARAN_TARVINEL_H */
