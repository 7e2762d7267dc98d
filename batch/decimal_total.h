// An exact sum of decimal numbers, for the control totals of a run: no
// rounding, however many rows and whatever their decimals, so that the
// totals of a ledger can be reconciled to the last digit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "batch/number_text.h"
#include "rdmirva/types.h"

namespace batch {

class DecimalTotal {
 public:
  // Adds the number. A zero counts with its decimals only when it has at
  // most kMaxNumberTextLength of them ("0e-99999" adds nothing).
  void Add(const DecimalParts& number);
  void Add(const DecimalTotal& other);

  // The sum as a plain decimal with as many decimals as the most precise
  // number added ("0" when nothing was added).
  std::string ToString() const;

  int32 scale() const { return scale_; }

 private:
  // Magnitudes in base 10^9, least significant limb first, at scale_
  // decimals. Positive and negative terms are summed apart, so that the
  // additions never borrow; ToString takes their difference.
  using Limbs = std::vector<uint32>;

  void Rescale(int32 scale);
  static void AddShifted(Limbs& sum, const DecimalParts& number, int32 shift);
  // Moves pending_ into the limbs.
  void Flush();

  // Terms at scale_ with few digits, as most are, summed in a machine word
  // until the sum would overflow it. First, beside scale_, so that a term
  // touches one cache line.
  int64 pending_ = 0;
  int32 scale_ = 0;
  Limbs positive_;
  Limbs negative_;
};

}  // namespace batch
