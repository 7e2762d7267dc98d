// The amount and the market rates of a row as each engine takes them:
// doubles for the double engine, exact decimals for the exact one, from
// double or text columns.
#pragma once

#include <cstddef>

#include "exact/decimal.h"
#include "handle/selvaran_handle.h"
#include "rdmirva/types.h"

namespace handle {

// Each returns 0 or the row's code; an absent rate column reads as zero.
int32 DoubleAmount(const selvaran_column& column, std::size_t row, double& amount);
int32 DoubleRate(const selvaran_column* column, std::size_t row, double& rate);
int32 ExactAmount(const selvaran_column& column, std::size_t row, exact::Decimal& amount);
int32 ExactRate(const selvaran_column* column, std::size_t row, exact::Decimal& rate);

}  // namespace handle
