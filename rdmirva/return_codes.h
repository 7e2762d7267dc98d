// Result codes of the steering-data service and of the conversion, with the
// four-character texts the service writes into the header's RetCode.
#pragma once

#include <cstddef>

#include "rdmirva/records.h"
#include "rdmirva/types.h"

enum ReturnCode : int32 {
  Rc0000 = 0,                   // record and project found
  Rc00_SBAbsFehlt = 401,        // no calling module named
  Rc00_AdresseFehlt = 403,      // a block address is missing
  Rc01_FktEinzelFalsch = 440,   // reserved: wrong single function
  Rc01_SBVersFalsch = 441,      // service-block version is not "01"
  Rc01_EBVersFalsch = 442,      // no record of the requested version
  Rc01_ProjNichtGef = 443,      // project not found, first project used
  Rc01_SpeicherFehler = 444,    // reserved: storage failure
  Rc02_KursFehlt = 462,         // conversion: undefined selection number
  Rc02_MarktKursNull = 463,     // conversion: needed market rate is zero
  Rc02_NichtDarstellbar = 464,  // conversion: value not finite, or text too long
  Rc03_DateiFehler = 489,       // steering-data file cannot be opened
  Rc03_ZeitFehler = 490,        // local time cannot be had
};

struct ReturnCodeInfo {
  int32 code;
  const char* text;  // four digits, or nullptr where no text is written
  const char* name;
  const char* meaning;
};

inline constexpr ReturnCodeInfo kReturnCodes[] = {
    {Rc0000, "0000", "Rc0000", "converted; steering data found"},
    {Rc00_SBAbsFehlt, "0401", "Rc00_SBAbsFehlt", "no calling module named"},
    {Rc00_AdresseFehlt, nullptr, "Rc00_AdresseFehlt", "a required address is missing"},
    {Rc01_FktEinzelFalsch, "0440", "Rc01_FktEinzelFalsch", "wrong single-function code"},
    {Rc01_SBVersFalsch, "0441", "Rc01_SBVersFalsch", "service-block version is not 01"},
    {Rc01_EBVersFalsch, "0442", "Rc01_EBVersFalsch",
     "the steering-data file holds no record of the requested version"},
    {Rc01_ProjNichtGef, "0443", "Rc01_ProjNichtGef",
     "no project entry for the application; the first one was used"},
    {Rc01_SpeicherFehler, "0444", "Rc01_SpeicherFehler", "storage failure"},
    {Rc02_KursFehlt, "0462", "Rc02_KursFehlt", "undefined currency selection"},
    {Rc02_MarktKursNull, "0463", "Rc02_MarktKursNull",
     "a market rate the conversion needs is zero"},
    {Rc02_NichtDarstellbar, "0464", "Rc02_NichtDarstellbar",
     "an amount or rate is not a finite number, or the result does not fit its text"},
    {Rc03_DateiFehler, "0489", "Rc03_DateiFehler", "the steering-data file cannot be opened"},
    {Rc03_ZeitFehler, "0490", "Rc03_ZeitFehler", "the local time cannot be had"},
};

// The entry for a code, or nullptr for a code the library never gives.
constexpr const ReturnCodeInfo* FindReturnCode(int32 code) {
  for (const ReturnCodeInfo& info : kReturnCodes) {
    if (info.code == code) return &info;
  }
  return nullptr;
}

// The rate written over a currency that has no fixed rate at the booking date.
inline constexpr taDez4p7 kZeroRate = {
    {'+'}, {'0', '0', '0', '0'}, {'0', '0', '0', '0', '0', '0', '0'}, {'\0', '\0'}};
