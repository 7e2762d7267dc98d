// The name and meaning of every code the handle library gives: its own names
// of the library's codes here, the row codes from their one table.
#pragma once

#include "rdmirva/row_codes.h"
#include "rdmirva/types.h"

namespace handle {

struct LibraryCodeText {
  int32 code;
  const char* name;
  const char* text;
};

inline constexpr LibraryCodeText kCodeTexts[] = {
    {0, "SELVARAN_OK", "converted"},
    {403, "SELVARAN_NULL_ARGUMENT", "a required pointer is NULL"},
    {442, "SELVARAN_NO_RECORD", "the steering-data file holds no record"},
    {443, "SELVARAN_NO_PROJECT", "the steering-data file has no project entry of the project"},
    {444, "SELVARAN_INTERNAL", "internal failure (out of memory)"},
    {462, "SELVARAN_UNDEFINED_SELECTION", "undefined currency selection"},
    {463, "SELVARAN_NO_MARKET_RATE", "a market rate the conversion needs is zero or absent"},
    {464, "SELVARAN_NOT_REPRESENTABLE",
     "a value leaves the engine's range or a result text does not fit"},
    {489, "SELVARAN_FILE_ERROR", "the steering-data file cannot be opened"},
    {490, "SELVARAN_TIME_ERROR", "today's local date cannot be had"},
};

inline constexpr LibraryCodeText kUnknownCode = {-1, "SELVARAN_UNKNOWN", "unknown code"};

// The name of a code; "SELVARAN_UNKNOWN" for a code the library never gives.
constexpr const char* CodeName(int32 code) {
  for (const LibraryCodeText& entry : kCodeTexts) {
    if (entry.code == code) return entry.name;
  }
  const RowCodeInfo* info = FindRowCode(code);
  return info != nullptr && info->c_name != nullptr ? info->c_name : kUnknownCode.name;
}

// The meaning of a code; "unknown code" for a code the library never gives.
constexpr const char* CodeMeaning(int32 code) {
  for (const LibraryCodeText& entry : kCodeTexts) {
    if (entry.code == code) return entry.text;
  }
  const RowCodeInfo* info = FindRowCode(code);
  return info != nullptr && info->c_name != nullptr ? info->meaning : kUnknownCode.text;
}

}  // namespace handle
