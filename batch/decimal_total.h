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
  void Add(const DecimalParts& number) {
    // Most terms have their digits in a word at the scale of the sum.
    if (number.has_significand &&
        static_cast<int64>(number.fraction.size()) - number.exponent == scale_) {
      const auto value = static_cast<int64>(number.significand);
      AddPending(number.negative ? -value : value);
      return;
    }
    AddParts(number);
  }
  // Adds units x 10^-scale, |units| < 10^18, 0 <= scale <= kMaxNumberTextLength:
  // the same as adding its plain decimal text.
  void AddUnits(int64 units, int32 scale) {
    if (scale == scale_) {
      AddPending(units);
      return;
    }
    AddScaled(units, scale);
  }
  void Add(const DecimalTotal& other);
  // Makes the sum zero again, its decimals kept: a total that starts anew
  // among totals whose sum has them anyway.
  void Zero() {
    pending_ = 0;
    positive_.clear();
    negative_.clear();
  }

  // The sum as a plain decimal with as many decimals as the most precise
  // number added ("0" when nothing was added).
  std::string ToString() const;

  int32 scale() const { return scale_; }

 private:
  // Magnitudes in base 10^9, least significant limb first, at scale_
  // decimals. Positive and negative terms are summed apart, so that the
  // additions never borrow; ToString takes their difference.
  using Limbs = std::vector<uint32>;

  void AddParts(const DecimalParts& number);
  void AddScaled(int64 units, int32 scale);
  void AddPending(int64 value) {
    int64 sum;
    if (__builtin_add_overflow(pending_, value, &sum)) {
      Flush();
      sum = value;
    }
    pending_ = sum;
  }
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
