// The conversion of one chunk of whole records into its output rows and
// its part of the summary.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "batch/csv_reader.h"
#include "batch/row_converter.h"
#include "batch/summary.h"

namespace batch {

struct ChunkResult {
  std::string output;
  std::string errors;  // the failed rows as CSV, when the run keeps them
  Summary summary;     // the pairs' totals stay with the RowConverter
  // Malformed text, or a row with more fields than the header: the run
  // stops there.
  std::optional<CsvError> error;
};

// The rows' pair totals are kept in rows until its TakeTotals.
void ConvertChunk(std::string_view bytes, int64 first_line, std::size_t width, char delimiter,
                  RowConverter& rows, ChunkResult& result, bool keep_errors = false);

}  // namespace batch
