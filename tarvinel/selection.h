// The selection numbers of a conversion: 10 x the source currency's class
// + the target's, where 0 is the euro, 1 a currency with a fixed rate at
// the booking date and 2 one without (converted at a market rate).
#pragma once

#include "rdmirva/types.h"

namespace tarvinel {

enum Selection : int16 {
  kEuroToEuro = 0,
  kEuroToFixed = 1,
  kEuroToOther = 2,
  kFixedToEuro = 10,
  kFixedToFixed = 11,
  kFixedToOther = 12,
  kOtherToEuro = 20,
  kOtherToFixed = 21,
  kOtherToOther = 22,
};

// Whether a selection converts at the source's (rate1) or the target's
// (rate2) market rate; one that uses neither converts at fixed rates alone.
constexpr bool UsesSourceMarketRate(int16 selection) {
  return selection == kOtherToEuro || selection == kOtherToFixed || selection == kOtherToOther;
}
constexpr bool UsesTargetMarketRate(int16 selection) {
  return selection == kEuroToOther || selection == kFixedToOther || selection == kOtherToOther;
}

}  // namespace tarvinel
