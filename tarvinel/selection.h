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

}  // namespace tarvinel
