// A result block holding the given rate entries, as the service fills it,
// for tests of the conversions.
#pragma once

#include <cstring>

#include "rdmirva/field.h"
#include "rdmirva/records.h"

namespace testsupport {

class RateTable {
 public:
  RateTable() { ClearRecord(eb_); }

  // kurs is the twelve-character rate text; nks the decimals digit.
  RateTable& Add(const char* iso, const char* kurs, char nks = '2') {
    tMVEBKuTa& entry = eb_.Kurs_Tab[eb_.Ind_letzter_Eintr++];
    std::memcpy(entry.Iso_Code, iso, 3);
    std::memcpy(entry.Kurs.Sign, kurs, 12);
    entry.Anzahl_NKS[0] = nks;
    return *this;
  }
  RateTable& Count(int32 n) {
    eb_.Ind_letzter_Eintr = n;
    return *this;
  }
  const tMVEB& Block() const { return eb_; }

 private:
  tMVEB eb_;
};

}  // namespace testsupport
