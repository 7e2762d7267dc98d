// The reader of the steering-data file.
#pragma once

#include <cstddef>
#include <cstdio>

#include "rdmirva/records.h"
#include "rdmirva/types.h"

// Size of the one working buffer: the header of the current record, then
// the rest of the selected record as far as it fits.
inline constexpr int32 kReadBufferSize = 4096;

// Translates input[0 .. Ninput) in place: a byte found in the NUL-terminated
// token (its terminator included, as strchr finds it) at position p becomes
// replace[p]. replace needs one entry more than token has characters.
// Returns the number of bytes translated; a range of length 0 or less is
// left alone.
int32 MemReplaceChar(char* input, int32 Ninput, const char* token, const char* replace);

// The separator set of a record: both bytes of its header's s1, carriage
// return and line feed, and the terminator (a NUL among them ends the set
// early, as strchr then sees it).
inline constexpr std::size_t kSeparatorSetSize = sizeof(split) + 3;
void SeparatorSet(const split& s1, char (&set)[kSeparatorSetSize]);

// Turns every byte of the record behind its header that is in the
// separator set into NUL, as the reader does before it takes the fields;
// body holds length bytes. Returns the number of bytes translated.
int32 TranslateSeparators(char* body, int32 length, const char (&set)[kSeparatorSetSize]);

// Walks the file on fp for the first record of the version ptoMVSB asks
// for ("  " takes any) and copies its rates, its fields and the project of
// the requested application into *ptoMVEB. Returns 0; 443 when no project
// of that name is there (the first one is copied instead); 442 when no
// record of the version is there (*ptoMVEB untouched); 403 when a pointer
// is null (fp then left open). Closes fp in every other case.
int32 ReadPDFromFile(std::FILE* fp, const tMVSB* ptoMVSB, tMVEB* ptoMVEB);
