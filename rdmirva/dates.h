// The date and time texts of the service: written from the broken-down
// local time, turned into packed dates, compared and placed in a phase.
// The routines test no pointer and validate no character.
#pragma once

#include <ctime>

#include "rdmirva/records.h"
#include "rdmirva/types.h"

// Writes in as a zero-filled, right-aligned decimal text into the
// sizeofout positions of out, no terminator. Exact for 0 <= in <
// 10^sizeofout. A value with more digits keeps only its lowest sizeofout
// digits; a negative value gets the characters 48 + its (negative)
// remainders, which are no digits. Nothing outside the width is ever
// written; a width below 1 writes nothing. Returns out.
char* smalItoA(int32 in, char* out, int32 sizeofout);

// DD.MM.YYYY into YYYYMMDD, the characters taken as they stand.
tDate* tS0Date_to_tDate(const tS0Date* in, tDate* out);

// DD.MM.YYYY and two NULs from the broken-down time.
tS0Date* GetFormTM_tS0Date(const std::tm* in, tS0Date* out);

// HH:MM:SS and two NULs from the broken-down time.
tS0Time* GetFromTM_tS0Time(const std::tm* in, tS0Time* out);

// The sign of comp - the date of today (-1, 0, +1); the time of day does not
// count. The characters of comp are read as signed 8-bit digits in 16-bit
// sums, so eight blanks compare earlier and eight NULs later than every
// date in digits.
int32 CompareDate_tm_tDate(const std::tm* today, const tDate* comp);

// The sign of comp - now, both read like comp above.
int32 CompareDate_tDate_tDate(const tDate* now, const tDate* comp);

// The phase of today against the key dates: 1 before date_min, 2 from it
// to the day before date_max, 3 from date_max on (and from date_min on
// when date_max is not later).
int32 WhereAmIToday(const std::tm* today, const tDate* date_min, const tDate* date_max);

// The same for a packed date.
int32 WhereAmINow(const tDate* now, const tDate* date_min, const tDate* date_max);
