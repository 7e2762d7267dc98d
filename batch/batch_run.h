// A whole batch run: the header read and the columns found, the records
// converted chunk by chunk on one or several threads, the output written in
// input order, and the summary of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "batch/byte_stream.h"
#include "batch/columns.h"
#include "batch/exact_row.h"
#include "batch/row_request.h"
#include "batch/summary.h"
#include "rdmirva/types.h"

namespace batch {

// Chunks small enough that the jobs in flight of many threads keep their
// buffers within the byte bound and near the cores that use them.
inline constexpr std::size_t kDefaultChunkBytes = std::size_t{256} << 10;
inline constexpr std::size_t kDefaultMaxRecordBytes = std::size_t{8} << 20;
inline constexpr std::size_t kDefaultMaxBytesInFlight = std::size_t{64} << 20;

struct BatchOptions {
  // '\0': the one of , ; tab | that the header line holds most often
  // (never the decimal character or the grouping separator).
  char delimiter = ',';
  // Numbers, dates and rounding of the ledger.
  LedgerForm ledger;
  // Lines above the header, passed through; records at the end (totals
  // rows), passed through with the added columns empty, not counted.
  std::size_t skip_rows = 0;
  std::size_t skip_footer = 0;
  // The encoding of the header's names (an iconv name; empty: UTF-8). The
  // bytes of the file pass unchanged whatever it is.
  std::string encoding;
  // Where every failed row goes as CSV (line, code, message, its fields);
  // none when null.
  ByteSink* errors = nullptr;
  ColumnChoices columns;
  // Threads that convert; 1 converts on the caller's thread, more read on
  // it and write on one more thread. Chunks in flight, read but not yet
  // written, are at most twice as many, and hold at most
  // max_bytes_in_flight (input before conversion, output after) when the
  // next is read.
  unsigned jobs = 1;
  std::size_t chunk_bytes = kDefaultChunkBytes;
  std::size_t max_record_bytes = kDefaultMaxRecordBytes;
  std::size_t max_bytes_in_flight = kDefaultMaxBytesInFlight;
  // The double path, the exact path, or both side by side (kAuditColumns).
  ConversionPath path = ConversionPath::kDouble;
  // The steering-data file every row's date is loaded from.
  std::string steering_file;
  // Called on the caller's thread after each chunk written, in input
  // order, with the rows and the input bytes done.
  std::function<void(std::uint64_t rows, std::uint64_t bytes)> progress;
};

// Why a run could not go on: line is 0 when it is not about one line.
struct BatchError {
  int64 line = 0;
  std::string message;
};

std::string Describe(const BatchError& error);

struct BatchOutcome {
  Summary summary;               // of the rows written; no pair totals after an error
  char delimiter = ',';          // the one the run used
  bool delimiter_found = false;  // found from the header line
  std::optional<BatchError> error;
};

// The delimiters a run accepts: anything a number, a code column or the
// quoting could hold is refused.
bool IsUsableDelimiter(char delimiter);

// Converts the CSV ledger from input to output. On an error the rows
// before the failing chunk may have been written; the caller decides
// what becomes of them.
BatchOutcome RunBatch(ByteSource& input, ByteSink& output, const BatchOptions& options);

}  // namespace batch
