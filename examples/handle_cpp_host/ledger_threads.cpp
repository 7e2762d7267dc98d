// Converts one amount from one currency into another on every day of a
// year, the days split between threads that share one handle, with both
// engines; prints how many days converted, on how many the engines
// differ, and the totals.
//
//   handle_cpp_host STEERING_FILE FROM AMOUNT TO YEAR THREADS
#include <selvaran_handle.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Rows is the block of results that the threads share: main sizes its vectors for the whole year
// before a worker starts, and each worker writes only the slots of its own range, so no lock is
// needed. Convert lays a range out as fixed-width columns, makes one library call for it and
// stores the results at the indexes of their dates. Both engines fill arrays of their own, indexed
// by the engine constant, which must therefore be 0 or 1. The workers are joined before the handle
// is closed and the results are compared.
struct Rows {
  std::vector<int32_t> dates;
  std::vector<std::string> digits[2];  // by engine
  std::vector<int32_t> codes[2];
};

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::vector<int32_t> DaysOf(int year) {
  const int lengths[] = {31, IsLeap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<int32_t> days;
  for (int month = 1; month <= 12; ++month) {
    for (int day = 1; day <= lengths[month - 1]; ++day) {
      // The date as one number: 15 June 2001 gives 20010615.
      days.push_back(year * 10000 + month * 100 + day);
    }
  }
  return days;
}

// Converts rows [first, last) of the dates with one engine.
void Convert(selvaran_handle* handle, int32_t engine, const char* from, const char* amount,
             const char* to, Rows& rows, std::size_t first, std::size_t last) {
  // Never 0: main allows at most 64 threads, so even 365 days leave five or more to a range, and
  // the element addresses taken below exist.
  const std::size_t n = last - first;
  std::vector<char> from_bytes(n * 3), to_bytes(n * 3), amount_bytes(n * 32, '\0');
  for (std::size_t i = 0; i < n; ++i) {
    // strncpy pads a shorter text with NULs and writes no terminator when the text fills the
    // field; the width in the column description marks the end instead.
    std::strncpy(&from_bytes[i * 3], from, 3);
    std::strncpy(&to_bytes[i * 3], to, 3);
    std::strncpy(&amount_bytes[i * 32], amount, 32);
  }
  const selvaran_column cfrom = {from_bytes.data(), SELVARAN_COLUMN_TEXT, 3};
  const selvaran_column cto = {to_bytes.data(), SELVARAN_COLUMN_TEXT, 3};
  const selvaran_column camount = {amount_bytes.data(), SELVARAN_COLUMN_TEXT, 32};
  const selvaran_column cdate = {&rows.dates[first], SELVARAN_COLUMN_INT32, 0};
  std::vector<char> digits(n * SELVARAN_DIGITS_SIZE);
  std::vector<int8_t> scale(n);
  // Codes land directly in the shared array, while digits pass through a local buffer, because the
  // library fills fixed-size fields and Rows keeps strings.
  if (selvaran_convert_rows(handle, engine, n, &cfrom, &cto, &camount, &cdate, nullptr, nullptr,
                            digits.data(), scale.data(), nullptr, nullptr, nullptr,
                            &rows.codes[engine][first]) != SELVARAN_OK) {
    std::abort();  // the columns above are always well formed
  }
  for (std::size_t i = 0; i < n; ++i)
    rows.digits[engine][first + i] = &digits[i * SELVARAN_DIGITS_SIZE];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s FILE FROM AMOUNT TO YEAR THREADS\n", argv[0]);
    return 2;
  }
  const int threads = std::atoi(argv[6]);
  if (threads < 1 || threads > 64) return 2;
  selvaran_handle* handle = nullptr;
  const int32_t rc = selvaran_open(argv[1], nullptr, &handle);
  if (rc != SELVARAN_OK) {
    std::fprintf(stderr, "open: %s\n", selvaran_code_text(rc));
    return 1;
  }
  Rows rows;
  rows.dates = DaysOf(std::atoi(argv[5]));
  const std::size_t n = rows.dates.size();
  for (int engine = 0; engine < 2; ++engine) {
    rows.digits[engine].resize(n);
    rows.codes[engine].resize(n);
  }
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // t is captured by value because the loop changes it while the thread runs; the rest outlives
    // the join.
    workers.emplace_back([&, t] {
      // Multiplying before dividing leaves no gap or overlap: 365 days on 4 threads split at 0,
      // 91, 182, 273 and 365.
      const std::size_t first = n * t / threads, last = n * (t + 1) / threads;
      for (int32_t engine : {SELVARAN_ENGINE_DOUBLE, SELVARAN_ENGINE_EXACT}) {
        Convert(handle, engine, argv[2], argv[3], argv[4], rows, first, last);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  selvaran_close(handle);

  long long converted = 0, differing = 0, total[2] = {0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    // A day whose codes disagree is printed here and counted neither as converted nor as
    // differing.
    if (rows.codes[0][i] != rows.codes[1][i]) {
      std::printf("%d: codes %d and %d\n", rows.dates[i], rows.codes[0][i], rows.codes[1][i]);
    } else if (rows.codes[0][i] == SELVARAN_OK) {
      ++converted;
      for (int engine = 0; engine < 2; ++engine)
        total[engine] += std::atoll(rows.digits[engine][i].c_str());
      differing += rows.digits[0][i] != rows.digits[1][i];
    }
  }
  std::printf("%lld of %zu days converted, %lld differ; totals: double %lld, exact %lld\n",
              converted, n, differing, total[0], total[1]);
  // Refused or differing days show in the output, not in the exit status.
  return 0;
}
