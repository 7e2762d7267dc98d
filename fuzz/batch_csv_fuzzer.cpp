// The CSV input of batch conversion: a whole run on a fuzzed ledger over a
// fixed steering-data file. The first input byte is the delimiter, the
// second the size of the pieces the second run reads, the rest the ledger.
//
// Properties: the run gives the same result however the input is cut into
// reads and chunks and on however many threads; a run without error writes
// a header and one output row per row read, each with the header's fields
// and the four added ones, each with a code somebody gives, and its summary
// counts add up.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "batch/batch_run.h"
#include "batch/byte_stream.h"
#include "batch/csv_reader.h"
#include "fuzz/fuzz_target.h"
#include "rdmirva/row_codes.h"
#include "steerfile/steerfile.h"

namespace {

constexpr std::size_t kSettingBytes = 2;
// Chunks far smaller than a ledger's, so that records straddle them.
constexpr std::size_t kSmallChunkBytes = 64;
constexpr unsigned kSecondRunJobs = 2;
constexpr std::size_t kAddedColumnCount = std::size(batch::kAddedColumns);

std::string steering_file;

void RemoveSteeringFile() { std::remove(steering_file.c_str()); }

// A few euro currencies, dual period from 1999 to 2030, so that rows of
// any date in between and rows without a date convert.
std::string SteeringData() {
  steerfile::Record record;
  const char* const rates[][3] = {
      {"DEM", "+00019558300", "2"}, {"FRF", "+00065595700", "2"}, {"ITL", "+19362700000", "0"}};
  for (const auto& r : rates) {
    steerfile::Rate rate;
    rate.Iso_Code = r[0];
    rate.Kurs_s4p7 = r[1];
    rate.Anzahl_NKS = r[2];
    record.rates.push_back(rate);
  }
  steerfile::Project project;
  project.StichTag_Euro = "20300101";
  record.projects = {project};
  return steerfile::Serialize({record});
}

struct Run {
  std::string output;
  batch::BatchOutcome outcome;
};

Run RunLedger(std::string_view ledger, const batch::BatchOptions& options, std::size_t piece) {
  batch::StringSource source(std::string(ledger), piece);
  batch::StringSink sink;
  Run run;
  run.outcome = batch::RunBatch(source, sink, options);
  run.output = sink.bytes();
  return run;
}

bool SameError(const batch::BatchOutcome& a, const batch::BatchOutcome& b) {
  if (a.error.has_value() != b.error.has_value()) return false;
  return !a.error || (a.error->line == b.error->line && a.error->message == b.error->message);
}

bool SameCounts(const batch::Summary& a, const batch::Summary& b) {
  return a.rows_read == b.rows_read && a.rows_converted == b.rows_converted &&
         a.failures == b.failures && a.pairs.size() == b.pairs.size();
}

bool IsKnownCode(std::string_view text) {
  const std::string terminated(text);
  char* end = nullptr;
  const long code = std::strtol(terminated.c_str(), &end, 10);
  return !text.empty() && *end == '\0' &&
         std::string_view(RowCodeName(static_cast<int32>(code))) != "unknown";
}

// The output of a run without error, read back as CSV.
void CheckOutput(const Run& run, char delimiter) {
  const batch::Summary& summary = run.outcome.summary;
  batch::CsvParser parser(run.output, delimiter, 1);
  batch::CsvRecord record;
  FUZZ_CHECK(parser.Next(record));
  const std::size_t width = record.fields.size();
  FUZZ_CHECK(width > kAddedColumnCount);

  std::uint64_t rows = 0;
  std::uint64_t converted = 0;
  std::map<int32, std::uint64_t> failures;
  while (parser.Next(record)) {
    // Empty lines pass through, rows of nothing.
    if (record.fields.empty()) continue;
    ++rows;
    FUZZ_CHECK(record.fields.size() == width);
    const std::string_view code = record.fields.back().text;
    FUZZ_CHECK(IsKnownCode(code));
    if (code == "0") {
      ++converted;
    } else {
      ++failures[static_cast<int32>(std::strtol(std::string(code).c_str(), nullptr, 10))];
    }
  }
  FUZZ_CHECK(!parser.error());
  FUZZ_CHECK(rows == summary.rows_read);
  FUZZ_CHECK(converted == summary.rows_converted);
  FUZZ_CHECK(failures == summary.failures);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/selvaran-fuzz-batch-XXXXXX";
  const int fd = mkstemp(path.data());
  FUZZ_CHECK(fd >= 0);
  const std::string bytes = SteeringData();
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  close(fd);
  steering_file = path;
  std::atexit(RemoveSteeringFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kSettingBytes) return 0;
  batch::BatchOptions options;
  options.steering_file = steering_file;
  options.delimiter = static_cast<char>(data[0]);
  const std::size_t piece = 1 + data[1];
  const std::string_view ledger(reinterpret_cast<const char*>(data) + kSettingBytes,
                                size - kSettingBytes);

  // One read and one chunk for the whole ledger; no larger, since a chunk's
  // buffer is allocated in full for every read.
  options.chunk_bytes = ledger.size() + 1;
  const Run whole = RunLedger(ledger, options, static_cast<std::size_t>(-1));

  batch::BatchOptions cut = options;
  cut.chunk_bytes = kSmallChunkBytes;
  cut.jobs = kSecondRunJobs;
  const Run pieces = RunLedger(ledger, cut, piece);

  FUZZ_CHECK(SameError(whole.outcome, pieces.outcome));
  if (whole.outcome.error) return 0;
  FUZZ_CHECK(pieces.output == whole.output);
  FUZZ_CHECK(SameCounts(pieces.outcome.summary, whole.outcome.summary));
  // A NUL asks for the delimiter the header line holds.
  CheckOutput(whole, whole.outcome.delimiter);
  return 0;
}
