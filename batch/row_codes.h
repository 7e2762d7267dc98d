// The codes a batch run gives a row: 0 and the library's result codes for
// rows that reached the conversion, and three codes of its own for rows
// whose fields cannot be handed to it. They lie outside the library's
// range, so the code column always says who refused a row.
#pragma once

#include "rdmirva/return_codes.h"
#include "rdmirva/types.h"

namespace batch {

enum RowCode : int32 {
  kAmountNotNumber = 701,  // the amount field is empty or not a number
  kRateNotNumber = 702,    // a rate field is neither empty nor a number
  kFieldsMissing = 703,    // the row has fewer fields than the header
  // The exact path (--exact, --audit) only.
  kAmountTooManyDigits = 704,  // the amount has more digits than the exact arithmetic holds
  kRateTooManyDigits = 705,    // a market rate has more digits than it holds
  kDateNotValid = 706,         // the date does not match the format or is no calendar date
  kCodeNotLetters = 707,       // a currency code is not three letters
  kRateNotUsable = 708,        // a market rate the row uses is negative or not finite
  kRoundingNotForPair = 709,   // the chosen rounding rule does not cover the row's pair
};

struct RowCodeInfo {
  int32 code;
  const char* name;
  const char* meaning;
};

inline constexpr RowCodeInfo kRowCodes[] = {
    {kAmountNotNumber, "Batch_AmountNotNumber",
     "the amount is empty or not a decimal number of at most 64 characters"},
    {kRateNotNumber, "Batch_RateNotNumber",
     "a market rate is not empty and not a decimal number of at most 64 characters"},
    {kFieldsMissing, "Batch_FieldsMissing", "the row has fewer fields than the header"},
    {kAmountTooManyDigits, "Batch_AmountTooManyDigits",
     "exact path: the amount has more than 28 digits (integer digits from the first non-zero "
     "one, decimals to the last non-zero one)"},
    {kRateTooManyDigits, "Batch_RateTooManyDigits",
     "exact path: a market rate has more than 19 digits (integer digits from the first "
     "non-zero one, decimals to the last non-zero one)"},
    {kDateNotValid, "Batch_DateNotValid",
     "the date does not match the date format or is no calendar date"},
    {kCodeNotLetters, "Batch_CodeNotLetters",
     "a currency code is not three letters (blanks around it and the case do not count)"},
    {kRateNotUsable, "Batch_RateNotUsable",
     "a market rate the row's conversion uses is negative or not finite (0 means no rate)"},
    {kRoundingNotForPair, "Batch_RoundingNotForPair",
     "the chosen rounding rule does not cover the row's currency pair"},
};

// What any code a row can get means, in plain words; "" for a code nobody
// gives.
constexpr const char* RowCodeMeaning(int32 code) {
  for (const RowCodeInfo& info : kRowCodes) {
    if (info.code == code) return info.meaning;
  }
  if (const ReturnCodeInfo* info = FindReturnCode(code)) return info->meaning;
  return "";
}

// The name of any code a row can get, the library's included; "unknown"
// for a code nobody gives.
constexpr const char* RowCodeName(int32 code) {
  for (const RowCodeInfo& info : kRowCodes) {
    if (info.code == code) return info.name;
  }
  if (const ReturnCodeInfo* info = FindReturnCode(code)) return info->name;
  return "unknown";
}

}  // namespace batch
