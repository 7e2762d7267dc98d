// The handle library's array call beside a batch run on the same rows:
// one thread, the rows already in memory, booking dates in random order,
// both engines. Rows per second are the items_per_second counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "batch/batch_run.h"
#include "batch/byte_stream.h"
#include "handle/selvaran_handle.h"
#include "steerfile/steerfile.h"

namespace {

constexpr std::size_t kRows = 1'000'000;
// A million rows make 15 full blocks of 65536 and a last one of 16960, so the array call has to
// cope with a short final block.
constexpr std::size_t kBlockRows = 65536;

struct Currency {
  const char* iso;
  const char* kurs;
  const char* nks;
};
constexpr Currency kCurrencies[] = {
    {"ATS", "+00137603000", "2"}, {"BEF", "+00403399000", "0"}, {"DEM", "+00019558300", "2"},
    {"ESP", "+01663860000", "0"}, {"FIM", "+00059457300", "2"}, {"FRF", "+00065595700", "2"},
    {"IEP", "+00007875640", "2"}, {"ITL", "+19362700000", "0"}, {"LUF", "+00403399000", "0"},
    {"NLG", "+00022037100", "2"}, {"PTE", "+02004820000", "0"},
};

// The steering data, and a ledger of kRows rows both as columns and as CSV.
struct Ledger {
  std::string steering_file;
  // No row has a terminator of its own: row i starts at i * 3 in from and to, i * 16 in amount and
  // i * 8 in date. The readers of these columns must use the same widths.
  std::vector<char> from, to, amount, date;  // fixed-width text columns
  std::string csv;

  Ledger() {
    // The process id keeps two benchmark runs at the same time from writing over each other's
    // file.
    steering_file = (std::filesystem::temp_directory_path() /
                     ("selvaran-handle-bench-" + std::to_string(::getpid()) + ".DAT"))
                        .string();
    steerfile::Record record;
    for (const Currency& c : kCurrencies) {
      steerfile::Rate rate;
      rate.Iso_Code = c.iso;
      rate.Kurs_s4p7 = c.kurs;
      rate.Anzahl_NKS = c.nks;
      record.rates.push_back(rate);
    }
    steerfile::Project project;
    // The booking dates made below run from 19990101 into 2023, so each of them lies between these
    // two key dates.
    project.StichTag_Dual = "19990101";
    project.StichTag_Euro = "20300101";
    record.projects = {project};
    std::FILE* out = std::fopen(steering_file.c_str(), "wb");
    const std::string bytes = steerfile::Serialize({record});
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    // A handle trusts a file's identity only once its times are two
    // seconds old; before that each call reads the file again.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    // The fixed seed gives the same rows in every run, so that rates from different runs can be
    // compared.
    std::mt19937_64 random(20011231);
    // Both bounds are inclusive: codes 0 to 10 pick a table entry, and 11, one past its end,
    // stands for EUR, which has no entry.
    std::uniform_int_distribution<int> code(0, std::size(kCurrencies)), day(0, 9000);
    // One cent to 1000000.00, whose ten characters fit the 16 bytes of an amount cell.
    std::uniform_int_distribution<long> cents(1, 100'000'000);
    from.assign(kRows * 3, '\0');
    to.assign(kRows * 3, '\0');
    amount.assign(kRows * 16, '\0');
    date.assign(kRows * 8, '\0');
    csv = "amount,from,to,date\n";
    for (std::size_t i = 0; i < kRows; ++i) {
      const int f = code(random), t = code(random);
      const char* source = f == std::size(kCurrencies) ? "EUR" : kCurrencies[f].iso;
      const char* target = t == std::size(kCurrencies) ? "EUR" : kCurrencies[t].iso;
      char amount_text[32], date_text[16];
      const long c = cents(random);
      std::snprintf(amount_text, sizeof amount_text, "%ld.%02ld", c / 100, c % 100);
      // A random day of 1999 to 2023 (days 29 to 31 folded to 28).
      const int d = day(random);
      // Day 400 gives year 1999 + 1 = 2000, month 400 / 28 % 12 + 1 = 3 and day 400 % 28 + 1 = 9,
      // hence 20000309. The month moves on every 28 days regardless of the year, which is enough
      // for dates in random order.
      std::snprintf(date_text, sizeof date_text, "%04d%02d%02d", 1999 + d / 365, d / 28 % 12 + 1,
                    d % 28 + 1);
      std::memcpy(&from[i * 3], source, 3);
      std::memcpy(&to[i * 3], target, 3);
      // Only the digits are copied; the rest of the cell keeps the NUL bytes from assign as
      // padding.
      std::memcpy(&amount[i * 16], amount_text, std::strlen(amount_text));
      std::memcpy(&date[i * 8], date_text, 8);
      // The CSV line is built from the very texts put in the columns, so both benchmarks convert
      // identical rows.
      csv += std::string(amount_text) + "," + source + "," + target + "," + date_text + "\n";
    }
  }
  ~Ledger() { std::remove(steering_file.c_str()); }
};

// Built on the first call and shared by both benchmarks. Each calls it before its timed loop,
// which keeps the two-second wait and the making of the rows out of the measurement.
const Ledger& TheLedger() {
  static const Ledger ledger;
  return ledger;
}

void BM_HandleArrayCall(benchmark::State& state) {
  const Ledger& ledger = TheLedger();
  const int32_t engine = static_cast<int32_t>(state.range(0));
  selvaran_handle* handle = nullptr;
  if (selvaran_open(ledger.steering_file.c_str(), nullptr, &handle) != 0) {
    state.SkipWithError("the steering file does not open");
    return;
  }
  // The result buffers hold one block and are overwritten by the next, so the codes of a block
  // must be counted before the following call.
  std::vector<char> digits(kBlockRows * SELVARAN_DIGITS_SIZE),
      cut(kBlockRows * SELVARAN_DIGITS_SIZE);
  std::vector<int8_t> scale(kBlockRows), cut_scale(kBlockRows);
  std::vector<char> phase(kBlockRows);
  std::vector<int32_t> code(kBlockRows);
  std::size_t failed = 0;
  for (auto _ : state) {
    for (std::size_t first = 0; first < kRows; first += kBlockRows) {
      const std::size_t n = std::min(kBlockRows, kRows - first);
      // Each column is a pointer to the block's first row with the cell width; the ledger's bytes
      // are used where they lie.
      const selvaran_column from = {&ledger.from[first * 3], SELVARAN_COLUMN_TEXT, 3};
      const selvaran_column to = {&ledger.to[first * 3], SELVARAN_COLUMN_TEXT, 3};
      const selvaran_column amount = {&ledger.amount[first * 16], SELVARAN_COLUMN_TEXT, 16};
      const selvaran_column date = {&ledger.date[first * 8], SELVARAN_COLUMN_TEXT, 8};
      selvaran_convert_rows(handle, engine, n, &from, &to, &amount, &date, nullptr, nullptr,
                            digits.data(), scale.data(), cut.data(), cut_scale.data(), phase.data(),
                            code.data());
      for (std::size_t i = 0; i < n; ++i) failed += code[i] != 0;
      benchmark::DoNotOptimize(digits.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
  // The count runs over all iterations, so it is divided by them to give the failed rows of one
  // pass.
  state.counters["failed_rows"] = static_cast<double>(failed) / state.iterations();
  selvaran_close(handle);
}
BENCHMARK(BM_HandleArrayCall)
    ->Arg(SELVARAN_ENGINE_DOUBLE)
    ->Arg(SELVARAN_ENGINE_EXACT)
    ->ArgName("exact")
    ->Unit(benchmark::kMillisecond);

// The counterpart of the array call: a single job reads the CSV from memory and writes to memory,
// so no disk transfer of the ledger is timed, but the handling of CSV text is.
void BM_BatchRunOneJob(benchmark::State& state) {
  const Ledger& ledger = TheLedger();
  batch::BatchOptions options;
  options.jobs = 1;
  options.steering_file = ledger.steering_file;
  options.path =
      state.range(0) != 0 ? batch::ConversionPath::kExact : batch::ConversionPath::kDouble;
  for (auto _ : state) {
    // Each pass gets a new source and an empty sink, so that it converts the whole ledger and
    // output does not pile up between passes.
    batch::StringSource source(ledger.csv);
    batch::StringSink sink;
    const batch::BatchOutcome outcome = batch::RunBatch(source, sink, options);
    if (outcome.error) state.SkipWithError(batch::Describe(*outcome.error).c_str());
    benchmark::DoNotOptimize(sink.bytes().data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_BatchRunOneJob)->Arg(0)->Arg(1)->ArgName("exact")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
