// The codes a row gets when its fields cannot be handed to the conversion:
// the one table of them for the batch run, the handle library and every
// host built on either. They lie outside the library's range (below 700),
// so a code always says who refused a row.
#pragma once

#include "rdmirva/return_codes.h"
#include "rdmirva/types.h"

enum RowCode : int32 {
  kAmountNotNumber = 701,  // the amount field is empty or not a number
  kRateNotNumber = 702,    // a rate field is neither empty nor a number
  kFieldsMissing = 703,    // the row has fewer fields than the header
  // The exact engine only.
  kAmountTooManyDigits = 704,  // the amount has more digits than the exact arithmetic holds
  kRateTooManyDigits = 705,    // a market rate has more digits than it holds
  kDateNotValid = 706,         // the date does not match the format or is no calendar date
  kCodeNotLetters = 707,       // a currency code is not three letters
  kRateNotUsable = 708,        // a market rate the row uses is negative or not finite
  kRoundingNotForPair = 709,   // the chosen rounding rule does not cover the row's pair
  // The handle library only: a double column or an argument of the call.
  kAmountNotFinite = 710,  // an amount given as a double is infinite or NaN
  kBadArgument = 711,      // an argument of the call that it does not take
};

struct RowCodeInfo {
  int32 code;
  const char* name;    // the tool's name, in its summary
  const char* c_name;  // the handle header's name of the code, nullptr where it never gives it
  const char* meaning;
};

// The codes of a ledger row: the tool and the handle library give them.
inline constexpr RowCodeInfo kRowCodes[] = {
    {kAmountNotNumber, "Batch_AmountNotNumber", "SELVARAN_AMOUNT_NOT_NUMBER",
     "the amount is empty or not a decimal number of at most 64 characters"},
    {kRateNotNumber, "Batch_RateNotNumber", "SELVARAN_RATE_NOT_NUMBER",
     "a market rate is not empty and not a decimal number of at most 64 characters"},
    {kFieldsMissing, "Batch_FieldsMissing", nullptr, "the row has fewer fields than the header"},
    {kAmountTooManyDigits, "Batch_AmountTooManyDigits", "SELVARAN_AMOUNT_TOO_MANY_DIGITS",
     "exact path: the amount has more than 28 digits (integer digits from the first non-zero "
     "one, decimals to the last non-zero one)"},
    {kRateTooManyDigits, "Batch_RateTooManyDigits", "SELVARAN_RATE_TOO_MANY_DIGITS",
     "exact path: a market rate has more than 19 digits (integer digits from the first "
     "non-zero one, decimals to the last non-zero one)"},
    {kDateNotValid, "Batch_DateNotValid", "SELVARAN_DATE_NOT_CALENDAR",
     "the date does not match the date format or is no calendar date"},
    {kCodeNotLetters, "Batch_CodeNotLetters", "SELVARAN_CODE_NOT_LETTERS",
     "a currency code is not three letters (blanks around it and the case do not count)"},
    {kRateNotUsable, "Batch_RateNotUsable", "SELVARAN_RATE_NOT_USABLE",
     "a market rate the row's conversion uses is negative or not finite (0 means no rate)"},
    {kRoundingNotForPair, "Batch_RoundingNotForPair", "SELVARAN_ROUNDING_NOT_FOR_PAIR",
     "the chosen rounding rule does not cover the row's currency pair"},
};

// The codes only the handle library gives: values its callers hand over as
// doubles or as arguments, which a ledger's texts never are.
inline constexpr RowCodeInfo kHandleCodes[] = {
    {kAmountNotFinite, "Handle_AmountNotFinite", "SELVARAN_AMOUNT_NOT_FINITE",
     "an amount given as a double is infinite or NaN"},
    {kBadArgument, "Handle_BadArgument", "SELVARAN_BAD_ARGUMENT",
     "an engine, rounding rule, column kind or width, or project the call does not take"},
};

// The entry of a code of either table, or nullptr.
constexpr const RowCodeInfo* FindRowCode(int32 code) {
  for (const RowCodeInfo& info : kRowCodes) {
    if (info.code == code) return &info;
  }
  for (const RowCodeInfo& info : kHandleCodes) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

// What any code a row can get means, in plain words; "" for a code nobody
// gives.
constexpr const char* RowCodeMeaning(int32 code) {
  if (const RowCodeInfo* info = FindRowCode(code)) return info->meaning;
  if (const ReturnCodeInfo* info = FindReturnCode(code)) return info->meaning;
  return "";
}

// The name of any code a row can get, the library's included; "unknown"
// for a code nobody gives.
constexpr const char* RowCodeName(int32 code) {
  if (const RowCodeInfo* info = FindRowCode(code)) return info->name;
  if (const ReturnCodeInfo* info = FindReturnCode(code)) return info->name;
  return "unknown";
}
