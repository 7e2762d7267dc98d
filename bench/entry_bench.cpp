// The cost of TARVINEL: cached calls per selection number, calls that
// reload, the rounding routine beside its two yardsticks, and several
// threads calling at once. Run: build-bench/bench/entry_bench
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "steerfile/steerfile.h"
#include "tarvinel/decimal_text.h"
#include "tarvinel/tarvinel.h"

namespace {

namespace fs = std::filesystem;

// The 21 fixed rates of the euro in their Kurs texts, with minor units.
struct Fixed {
  const char* iso;
  const char* kurs;
  const char* nks;
};
constexpr Fixed kEuroRates[] = {
    {"ATS", "+00137603000", "2"}, {"BEF", "+00403399000", "0"}, {"DEM", "+00019558300", "2"},
    {"ESP", "+01663860000", "0"}, {"FIM", "+00059457300", "2"}, {"FRF", "+00065595700", "2"},
    {"IEP", "+00007875640", "2"}, {"ITL", "+19362700000", "0"}, {"LUF", "+00403399000", "0"},
    {"NLG", "+00022037100", "2"}, {"PTE", "+02004820000", "0"}, {"GRD", "+03407500000", "0"},
    {"SIT", "+02396400000", "2"}, {"CYP", "+00005852740", "2"}, {"MTL", "+00004293000", "2"},
    {"SKK", "+00301260000", "2"}, {"EEK", "+00156466000", "2"}, {"LVL", "+00007028040", "2"},
    {"LTL", "+00034528000", "2"}, {"HRK", "+00075345000", "2"}, {"BGN", "+00019558300", "2"},
};

steerfile::Record Table(std::size_t entries) {
  steerfile::Record record;
  for (std::size_t i = 0; i < entries; ++i) {
    steerfile::Rate rate;
    if (i < std::size(kEuroRates)) {
      rate.Iso_Code = kEuroRates[i].iso;
      rate.Kurs_s4p7 = kEuroRates[i].kurs;
      rate.Anzahl_NKS = kEuroRates[i].nks;
    } else {
      // Fillers that put the looked-up codes at the end of a full table.
      rate.Iso_Code = std::string("X") + char('A' + i / 26) + char('A' + i % 26);
      rate.Kurs_s4p7 = "+00010000000";
    }
    rate.Beitritts_Datum = "19990101";
    record.rates.push_back(rate);
  }
  // Codes looked up last in the full table: move DEM and ITL to its end.
  if (entries == 50) {
    std::swap(record.rates[2], record.rates[48]);
    std::swap(record.rates[7], record.rates[49]);
  }
  steerfile::Project project;
  project.StichTag_Dual = "19990101";
  project.StichTag_Euro = "99991231";
  record.projects = {project};
  return record;
}

// A steering-data file of the given table size, named by MIRVA_STEUDAT.
class SteeringFile {
 public:
  explicit SteeringFile(std::size_t entries) {
    path_ = fs::temp_directory_path() / ("selvaran-bench-" + std::to_string(entries) + ".dat");
    const std::string bytes = steerfile::Serialize({Table(entries)});
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    setenv("MIRVA_STEUDAT", path_.c_str(), 1);
  }
  ~SteeringFile() { fs::remove(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Args {
  char iso_in[4];
  char iso_out[4];
  char date[9];
  char amount_out[TARVINEL_TEXT_SIZE];
  char phase[2];
  char round_diff[TARVINEL_TEXT_SIZE];
};

int16_t Call(Args& a, double amount, const char* from, const char* to, const char* date,
             double drate1, double drate2) {
  std::memcpy(a.iso_in, from, 4);
  std::memcpy(a.iso_out, to, 4);
  std::memcpy(a.date, date, 9);
  return TARVINEL(a.iso_in, amount, a.iso_out, a.amount_out, drate1, drate2, a.date, a.phase,
                  a.round_diff);
}

// One cached call: from, to, table size. USD stands for a currency without
// a fixed rate, converted with the market rates 1.1 and 1.2.
void Cached(benchmark::State& state, const char* from, const char* to, std::size_t entries) {
  // Only the first thread sets up, before the loop's start lines the
  // threads up; the others touch nothing before it.
  static SteeringFile* file = nullptr;
  Args a{};
  double amount = 1234.56;
  if (state.thread_index() == 0) {
    file = new SteeringFile(entries);
    Call(a, amount, from, to, "20240101", 1.1, 1.2);
  }
  for (auto _ : state) {
    const int16_t rc = Call(a, amount, from, to, "20240101", 1.1, 1.2);
    benchmark::DoNotOptimize(rc);
    benchmark::DoNotOptimize(a.amount_out);
    amount += 0.01;
  }
  if (Call(a, 1.0, from, to, "20240101", 1.1, 1.2) != 0) state.SkipWithError("call failed");
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete file;
    file = nullptr;
  }
}

// The nine selection numbers (10 x source class + target class; 0 euro,
// 1 fixed rate, 2 market rate), a two-decimal and a whole-unit target,
// a short (3 entries) and a full (50) table.
BENCHMARK_CAPTURE(Cached, sel00_EUR_EUR_short, "EUR", "EUR", 3);
BENCHMARK_CAPTURE(Cached, sel01_EUR_DEM_short, "EUR", "DEM", 3);
BENCHMARK_CAPTURE(Cached, sel01_EUR_DEM_full, "EUR", "DEM", 50);
BENCHMARK_CAPTURE(Cached, sel01_EUR_ITL_whole_full, "EUR", "ITL", 50);
BENCHMARK_CAPTURE(Cached, sel02_EUR_USD_short, "EUR", "USD", 3);
BENCHMARK_CAPTURE(Cached, sel02_EUR_USD_full, "EUR", "USD", 50);
BENCHMARK_CAPTURE(Cached, sel10_DEM_EUR_short, "DEM", "EUR", 3);
BENCHMARK_CAPTURE(Cached, sel10_DEM_EUR_full, "DEM", "EUR", 50);
BENCHMARK_CAPTURE(Cached, sel11_DEM_ITL_whole_short, "DEM", "ITL", 3);
BENCHMARK_CAPTURE(Cached, sel11_ITL_DEM_full, "ITL", "DEM", 50);
BENCHMARK_CAPTURE(Cached, sel12_DEM_USD_full, "DEM", "USD", 50);
BENCHMARK_CAPTURE(Cached, sel20_USD_EUR_full, "USD", "EUR", 50);
BENCHMARK_CAPTURE(Cached, sel21_USD_DEM_full, "USD", "DEM", 50);
BENCHMARK_CAPTURE(Cached, sel21_USD_ITL_whole_full, "USD", "ITL", 50);
BENCHMARK_CAPTURE(Cached, sel22_USD_GBP_full, "USD", "GBP", 50);

// Several threads converting for the same booking date: aggregate items/s.
BENCHMARK_CAPTURE(Cached, threads_DEM_EUR_full, "DEM", "EUR", 50)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();

// A new booking date at every call: the file is read, the service runs,
// then the conversion.
void Reload(benchmark::State& state) {
  SteeringFile file(50);
  Args a{};
  const char* dates[] = {"20240101", "20240102"};
  int flip = 0;
  for (auto _ : state) {
    const int16_t rc = Call(a, 100.0, "DEM", "EUR", dates[flip], 0, 0);
    benchmark::DoNotOptimize(rc);
    flip ^= 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Reload);

// The yardstick of a reload: open, read and close the same file.
void BareOpenReadClose(benchmark::State& state) {
  SteeringFile file(50);
  char buffer[8192];
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.path().c_str(), "rb");
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareOpenReadClose);

// A file of the full table for the random-date runs, made once and old
// enough that its read is trusted: a change of date then costs one stat.
const fs::path& TrustedFile() {
  static const SteeringFile* file = [] {
    auto* made = new SteeringFile(50);
    const auto trusted = fs::last_write_time(made->path()) + std::chrono::seconds(3);
    while (fs::file_time_type::clock::now() < trusted) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return made;
  }();
  setenv("MIRVA_STEUDAT", file->path().c_str(), 1);
  return file->path();
}

// Each call on a random one of range(0) distinct booking dates (phase 2
// days from 1999 on), from one or several threads: aggregate calls/s.
void RandomDates(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  static std::vector<std::string> dates;
  if (state.thread_index() == 0) {
    TrustedFile();
    dates.clear();
    std::tm day{};
    day.tm_year = 99;
    day.tm_mon = 0;
    day.tm_mday = 1;
    for (int i = 0; i < count; ++i) {
      std::tm next = day;
      next.tm_mday += i;
      timegm(&next);
      char text[16];
      std::strftime(text, sizeof text, "%Y%m%d", &next);
      dates.emplace_back(text);
    }
  }
  Args a{};
  std::uint64_t random = 0x9E3779B97F4A7C15u * (state.thread_index() + 1);
  for (auto _ : state) {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    const std::string& date = dates[random % dates.size()];
    const int16_t rc = Call(a, 100.0, "DEM", "EUR", date.c_str(), 0, 0);
    benchmark::DoNotOptimize(rc);
  }
  if (Call(a, 1.0, "DEM", "EUR", dates[0].c_str(), 0, 0) != 0) state.SkipWithError("call failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RandomDates)
    ->ArgName("dates")
    ->Arg(1)
    ->Arg(8)
    ->Arg(1000)
    ->Arg(10000)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

// The yardstick of a change of date: one stat of the file.
void BareStat(benchmark::State& state) {
  const fs::path& path = TrustedFile();
  for (auto _ : state) {
    struct stat status;
    benchmark::DoNotOptimize(stat(path.c_str(), &status));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareStat)->Threads(1)->Threads(8)->UseRealTime();

// The three-decimal rounding of the triangulation, beside the text and
// parse shape a naive port would take (it rounds ties to even, too) and
// the bare arithmetic of one conversion.
void RoundToThousandths(benchmark::State& state) {
  double x = 1234.5678;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tarvinel::RoundToThousandths(x));
    x += 0.0001;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RoundToThousandths);

void YardstickSnprintfStrtod(benchmark::State& state) {
  double x = 1234.5678;
  char text[64];
  for (auto _ : state) {
    std::snprintf(text, sizeof text, "%.3f", x);
    benchmark::DoNotOptimize(std::strtod(text, nullptr));
    x += 0.0001;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(YardstickSnprintfStrtod);

// A cached call as a naive port makes it: the table searched with strncmp,
// the rate texts read with strtod, the three-decimal rounding and both
// output texts through snprintf (and strtod), DEM to ITL on the full table.
void YardstickNaiveCall(benchmark::State& state) {
  const steerfile::Record table = Table(50);
  auto find = [&](const char* iso) -> const steerfile::Rate* {
    for (const steerfile::Rate& rate : table.rates) {
      if (std::strncmp(iso, rate.Iso_Code.c_str(), 3) == 0) return &rate;
    }
    return nullptr;
  };
  double amount = 1234.56;
  char text[64];
  char amount_out[TARVINEL_TEXT_SIZE];
  char round_diff[TARVINEL_TEXT_SIZE];
  for (auto _ : state) {
    const steerfile::Rate* from = find("DEM");
    const steerfile::Rate* to = find("ITL");
    const double rate_in = std::strtod(from->Kurs_s4p7.c_str(), nullptr) / 1e7;
    const double rate_out = std::strtod(to->Kurs_s4p7.c_str(), nullptr) / 1e7;
    std::snprintf(text, sizeof text, "%.3f", amount / rate_in);
    const double value = std::strtod(text, nullptr) * rate_out;
    std::snprintf(amount_out, sizeof amount_out, "%.0f", value);
    std::snprintf(round_diff, sizeof round_diff, "%.0fe-10",
                  (value - std::strtod(amount_out, nullptr)) * 1e10);
    benchmark::DoNotOptimize(amount_out);
    benchmark::DoNotOptimize(round_diff);
    amount += 0.01;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(YardstickNaiveCall);

void YardstickBareArithmetic(benchmark::State& state) {
  double amount = 1234.56;
  double rate_in = 1.95583;
  double rate_out = 1936.27;
  benchmark::DoNotOptimize(rate_in);
  benchmark::DoNotOptimize(rate_out);
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::round(amount / rate_in * rate_out));
    amount += 0.01;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(YardstickBareArithmetic);

}  // namespace

BENCHMARK_MAIN();
