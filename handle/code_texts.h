// The name and meaning of every code the handle library gives.
#pragma once

#include "rdmirva/types.h"

namespace handle {

struct CodeText {
  int32 code;
  const char* name;
  const char* text;
};

inline constexpr CodeText kCodeTexts[] = {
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
    {701, "SELVARAN_AMOUNT_NOT_NUMBER", "the amount is not a decimal number"},
    {702, "SELVARAN_RATE_NOT_NUMBER", "a market rate is neither empty nor a decimal number"},
    {704, "SELVARAN_AMOUNT_TOO_MANY_DIGITS", "exact engine: the amount has more than 28 digits"},
    {705, "SELVARAN_RATE_TOO_MANY_DIGITS", "exact engine: a market rate has more than 19 digits"},
    {706, "SELVARAN_DATE_NOT_CALENDAR", "the booking date is not a calendar date YYYYMMDD"},
    {707, "SELVARAN_CODE_NOT_LETTERS", "a currency code is not three letters A-Z"},
    {708, "SELVARAN_RATE_NEGATIVE", "a market rate is negative"},
    {709, "SELVARAN_RATE_NOT_FINITE", "a market rate is infinite or NaN"},
    {710, "SELVARAN_AMOUNT_NOT_FINITE", "the amount is infinite or NaN"},
    {711, "SELVARAN_BAD_ARGUMENT", "an engine, column kind or width, or project that is not taken"},
};

inline constexpr CodeText kUnknownCode = {-1, "SELVARAN_UNKNOWN", "unknown code"};

constexpr const CodeText& FindCodeText(int32 code) {
  for (const CodeText& entry : kCodeTexts) {
    if (entry.code == code) return entry;
  }
  return kUnknownCode;
}

}  // namespace handle
