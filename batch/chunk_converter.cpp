#include "batch/chunk_converter.h"

namespace batch {
namespace {

// Output rows are a little longer than the input's: room for the added
// columns of short rows.
constexpr std::size_t kOutputSlack = 2;

}  // namespace

void ConvertChunk(std::string_view bytes, int64 first_line, std::size_t width, char delimiter,
                  RowConverter& rows, ChunkResult& result, bool keep_errors) {
  result.output.reserve(bytes.size() * kOutputSlack);
  CsvParser parser(bytes, delimiter, first_line);
  CsvRecord record;
  const bool lane = rows.plain_lane();
  for (;;) {
    // Plain rows, as nearly all are, take the lane; it stops at a record it
    // leaves to the general path, handed over or still to be read.
    if (!(lane && rows.ConvertPlainRows(parser, result.output, result.summary, record)) &&
        !parser.Next(record)) {
      break;
    }
    if (record.fields.size() > width) {
      // Fields without a column cannot pass through under the header.
      result.error = CsvError{record.line, "the row has " + std::to_string(record.fields.size()) +
                                               " fields, the header " + std::to_string(width)};
      break;
    }
    rows.Convert(record, result.output, result.summary, keep_errors ? &result.errors : nullptr);
  }
  if (!result.error) result.error = parser.error();
}

}  // namespace batch
