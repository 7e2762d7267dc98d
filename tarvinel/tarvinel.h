/*
 * SELVARAN: conversion between the euro and the national currencies that
 * joined it, by the fixed-rate and triangulation rules of the changeover.
 *
 * The library exports one function, TARVINEL. It reads the fixed rates and
 * the changeover dates from the steering-data file named by the
 * environment variable MIRVA_STEUDAT (or MIRVA.DAT in the current
 * directory), and reads it again only when the booking date changes.
 * This header compiles as C (C99 or later) and as C++.
 *
 * Example:
 *
 *   char from[4] = "DEM", to[4] = "EUR", date[9] = "20011231";
 *   char amount[32], phase[2], cut[32];
 *   int16_t rc = TARVINEL(from, 100.0, to, amount, 0.0, 0.0, date, phase, cut);
 *   // rc == 0, amount == "5113e-2" (51.13 EUR), phase == "2",
 *   // cut == "-8118804e-10" (the result was rounded up by 0.0008118804)
 *
 * Parameters, in order (all text buffers are the caller's and writable):
 *
 *   ISO_in     in   source currency code, at least 4 bytes. A NUL is
 *                   written at position 3: only three characters count.
 *                   "EUR" is the euro.
 *   dAmount    in   the amount in the source currency.
 *   ISO_out    in   target currency code, at least 4 bytes; as ISO_in.
 *   amount_out out  at least TARVINEL_TEXT_SIZE (32) bytes: the converted
 *                   amount as an integer text, followed by "e-2" when it
 *                   counts hundredths (every target but one whose table
 *                   entry has no minor unit). Empty on failure.
 *   drate1     in   market rate of the source currency, units per euro;
 *                   used only when the source has no fixed rate at the date.
 *   drate2     in   market rate of the target currency, units per euro;
 *                   used only when the target has no fixed rate at the date.
 *   date       in   booking date YYYYMMDD, at least 9 bytes. A NUL is
 *                   written at position 8. An empty text, "00000000" or
 *                   "99999999" stands for the current local date.
 *   phase      out  at least 2 bytes: the changeover phase of the booking
 *                   date, "1" before the dual period, "2" during it, "3"
 *                   after it. Empty when the steering data cannot be read.
 *   round_diff out  at least TARVINEL_TEXT_SIZE (32) bytes: the part cut off
 *                   by the final rounding, as an integer count of 10^-10
 *                   units of the target currency followed by "e-10";
 *                   "0" when the conversion fails, empty when the steering
 *                   data cannot be read.
 *
 * Reading the outputs: both texts are decimal numbers with an exponent, so
 * strtod or any decimal parser reads them; "5113e-2" is 51.13 and
 * "10000000e-10" is 0.001. amount_out plus round_diff is the unrounded
 * result (for hundredths: amount 233e-2 and cut 10000000e-10 mean 2.331).
 *
 *   conversion              amount_out   round_diff        value
 *   2.331 EUR -> EUR        233e-2       10000000e-10      2.33
 *   7.4 into whole units    7            4000000000e-10    7
 *   -0.125 EUR -> EUR       -13e-2       50000000e-10      -0.13
 *
 * Rules: a national currency with a fixed rate converts to the euro by
 * dividing by its rate; between two national currencies the amount passes
 * through the euro, rounded to three decimals first. Every rounding takes
 * halves away from zero, on the exact value. A currency without a fixed
 * rate at the booking date converts with the market rate passed for it.
 *
 * Result codes:
 *
 *     0  Rc0000                converted
 *   403  Rc00_AdresseFehlt     a text argument is a null pointer
 *   442  Rc01_EBVersFalsch     the steering-data file holds no record
 *   443  Rc01_ProjNichtGef     the file has no project of eight blanks
 *   462  Rc02_KursFehlt        undefined currency selection (guard)
 *   463  Rc02_MarktKursNull    a market rate the conversion needs is 0
 *   464  Rc02_NichtDarstellbar the amount or a rate used is not a finite
 *                              number, or the result does not fit 32 bytes
 *   489  Rc03_DateiFehler      the steering-data file cannot be opened
 *   490  Rc03_ZeitFehler       the local time cannot be had
 *   444  Rc01_SpeicherFehler   internal failure
 *
 * On 442, 443, 489 and 490 the steering data were not loaded: amount_out,
 * phase and round_diff are empty and the next call loads again. On 462,
 * 463 and 464, phase is set, amount_out is empty and round_diff is "0".
 *
 * Calls may come from several threads; they are serialised inside. The
 * library allocates nothing on a call, throws nothing, writes no files and
 * does not depend on the host's locale.
 */
#ifndef SELVARAN_TARVINEL_H
#define SELVARAN_TARVINEL_H

#include <stdint.h>

#define TARVINEL_TEXT_SIZE 32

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
