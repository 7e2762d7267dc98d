// Rows for the handle tests: columns built from plain values, a call on
// them, and its results as the texts TARVINEL writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "handle/selvaran_handle.h"

namespace handletest {

// Fixed-width text columns, NUL-padded, as a host lays them out.
class TextColumn {
 public:
  TextColumn(const std::vector<std::string>& texts, int32_t width);
  selvaran_column column() const;

 private:
  std::vector<char> bytes_;
  int32_t width_;
};

struct RowResult {
  std::string amount;  // as TARVINEL writes it: "5113e-2", "99000", "" on a failure
  std::string cut;     // "-8118804e-10", "0", ""
  char phase = '\0';
  int32_t code = 0;
};

// One call's outputs turned into the texts TARVINEL writes, so that both
// compare directly.
struct CallResult {
  int32_t call = 0;
  std::vector<RowResult> rows;
};

CallResult Convert(selvaran_handle* handle, int32_t engine, std::size_t rows,
                   const selvaran_column& from, const selvaran_column& to,
                   const selvaran_column& amount, const selvaran_column& date,
                   const selvaran_column* rate_from = nullptr,
                   const selvaran_column* rate_to = nullptr);

}  // namespace handletest
