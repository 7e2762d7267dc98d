// The exact path beside the double path, one conversion at a time, for each
// selection number on the rate table of the 21 euro currencies; the cost of
// reading an amount text both ways; and the share of ledger rows where the
// two paths give different results (reported as counters, not timed).
// Run: build-bench/bench/exact_bench
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "exact/decimal.h"
#include "exact/exact_conversion.h"
#include "exact/exact_rates.h"
#include "rdmirva/field.h"
#include "rdmirva/records.h"
#include "tarvinel/conversion.h"
#include "tarvinel/rate_view.h"

namespace {

// The 21 fixed rates of the euro in their Kurs texts, with minor units.
struct Fixed {
  const char* iso;
  const char* kurs;
  char nks;
};
constexpr Fixed kEuroRates[] = {
    {"ATS", "+00137603000", '2'}, {"BEF", "+00403399000", '0'}, {"DEM", "+00019558300", '2'},
    {"ESP", "+01663860000", '0'}, {"FIM", "+00059457300", '2'}, {"FRF", "+00065595700", '2'},
    {"IEP", "+00007875640", '2'}, {"ITL", "+19362700000", '0'}, {"LUF", "+00403399000", '0'},
    {"NLG", "+00022037100", '2'}, {"PTE", "+02004820000", '0'}, {"GRD", "+03407500000", '0'},
    {"SIT", "+02396400000", '2'}, {"CYP", "+00005852740", '2'}, {"MTL", "+00004293000", '2'},
    {"SKK", "+00301260000", '2'}, {"EEK", "+00156466000", '2'}, {"LVL", "+00007028040", '2'},
    {"LTL", "+00034528000", '2'}, {"HRK", "+00075345000", '2'}, {"BGN", "+00019558300", '2'},
};
constexpr std::size_t kKursTextLength = 12;
constexpr std::size_t kCodeLength = 3;

tMVEB EuroBlock() {
  tMVEB eb;
  ClearRecord(eb);
  for (const Fixed& fixed : kEuroRates) {
    tMVEBKuTa& entry = eb.Kurs_Tab[eb.Ind_letzter_Eintr++];
    std::memcpy(entry.Iso_Code, fixed.iso, kCodeLength);
    std::memcpy(entry.Kurs.Sign, fixed.kurs, kKursTextLength);
    entry.Anzahl_NKS[0] = fixed.nks;
  }
  return eb;
}

// One amount in both forms: the text, its nearest double, its exact value.
struct Amount {
  std::string text;
  double value = 0;
  exact::Decimal decimal;
};

Amount MakeAmount(long long cents) {
  Amount a;
  const long long magnitude = cents < 0 ? -cents : cents;
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%02lld", cents < 0 ? "-" : "", magnitude / 100,
                magnitude % 100);
  a.text = text;
  std::from_chars(a.text.data(), a.text.data() + a.text.size(), a.value);
  exact::ParseDecimal(a.text, exact::kMaxAmountDigits, a.decimal);
  return a;
}

// Amounts of 0.01 to 10^7 with two decimals, spread evenly over the orders
// of magnitude (a ledger holds more small amounts than large ones).
long long LogUniformCents(std::mt19937_64& rng) {
  constexpr double kLargestCents = 1e9;
  std::uniform_real_distribution<double> exponent(0.0, std::log10(kLargestCents));
  return static_cast<long long>(std::pow(10.0, exponent(rng)));
}

long long UniformCents(std::mt19937_64& rng) {
  constexpr long long kLargestCents = 1000000000;
  return std::uniform_int_distribution<long long>(1, kLargestCents)(rng);
}

const std::vector<Amount>& Amounts() {
  static const std::vector<Amount> amounts = [] {
    constexpr std::size_t kCount = 1024;
    std::mt19937_64 rng(7);
    std::vector<Amount> list;
    for (std::size_t i = 0; i < kCount; ++i) list.push_back(MakeAmount(LogUniformCents(rng)));
    return list;
  }();
  return amounts;
}

// A pair of codes for each selection number; USD is not in the table.
struct Pair {
  int selection;
  const char* from;
  const char* to;
};
constexpr Pair kPairs[] = {
    {0, "EUR", "EUR"},  {1, "EUR", "DEM"},  {2, "EUR", "USD"},
    {10, "FRF", "EUR"}, {11, "DEM", "ITL"}, {12, "DEM", "USD"},
    {20, "USD", "EUR"}, {21, "USD", "FRF"}, {22, "USD", "USD"},
};
constexpr const char* kRate1 = "1.08123";
constexpr const char* kRate2 = "0.85642";

void DoublePath(benchmark::State& state) {
  const Pair& pair = kPairs[state.range(0)];
  const tMVEB eb = EuroBlock();
  const tarvinel::RateView rates(eb);
  const std::vector<Amount>& amounts = Amounts();
  char amount_out[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  std::size_t i = 0;
  for (auto _ : state) {
    const Amount& a = amounts[i++ % amounts.size()];
    benchmark::DoNotOptimize(tarvinel::ConvertAmount(rates, pair.from, a.value, pair.to, 1.08123,
                                                     0.85642, amount_out, round_diff));
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(pair.selection) + " " + pair.from + "-" + pair.to);
}

void ExactPath(benchmark::State& state) {
  const Pair& pair = kPairs[state.range(0)];
  const tMVEB eb = EuroBlock();
  const exact::ExactRates rates(eb);
  const std::vector<Amount>& amounts = Amounts();
  exact::Decimal rate1, rate2;
  exact::ParseDecimal(kRate1, exact::kMaxRateDigits, rate1);
  exact::ParseDecimal(kRate2, exact::kMaxRateDigits, rate2);
  char amount_out[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  std::size_t i = 0;
  for (auto _ : state) {
    const Amount& a = amounts[i++ % amounts.size()];
    benchmark::DoNotOptimize(exact::ConvertExact(rates, pair.from, a.decimal, pair.to, rate1, rate2,
                                                 amount_out, round_diff));
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(pair.selection) + " " + pair.from + "-" + pair.to);
}

BENCHMARK(DoublePath)->DenseRange(0, std::size(kPairs) - 1);
BENCHMARK(ExactPath)->DenseRange(0, std::size(kPairs) - 1);

// Reading the amount text: to the nearest double, and to the exact value.
void ReadDouble(benchmark::State& state) {
  const std::vector<Amount>& amounts = Amounts();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& text = amounts[i++ % amounts.size()].text;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    benchmark::DoNotOptimize(value);
  }
}

void ReadExact(benchmark::State& state) {
  const std::vector<Amount>& amounts = Amounts();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& text = amounts[i++ % amounts.size()].text;
    exact::Decimal value;
    benchmark::DoNotOptimize(exact::ParseDecimal(text, exact::kMaxAmountDigits, value));
    benchmark::DoNotOptimize(value);
  }
}

BENCHMARK(ReadDouble);
BENCHMARK(ReadExact);

// The share of rows where the paths differ on a ledger of the 22 currencies
// in every direction (the euro and the 21 fixed rates, so selections 0, 1,
// 10 and 11), amounts drawn by `draw`. Counters: rows, differing rows,
// their share in percent, and the rows where only round_diff differs.
template <long long (*Draw)(std::mt19937_64&)>
void LedgerDifferences(benchmark::State& state) {
  const tMVEB eb = EuroBlock();
  const tarvinel::RateView double_rates(eb);
  const exact::ExactRates exact_rates(eb);
  std::vector<const char*> codes = {"EUR"};
  for (const Fixed& fixed : kEuroRates) codes.push_back(fixed.iso);
  const auto rows = static_cast<std::size_t>(state.range(0));

  std::size_t differing = 0;
  std::size_t diff_only = 0;
  for (auto _ : state) {
    std::mt19937_64 rng(20240607);
    differing = 0;
    diff_only = 0;
    for (std::size_t row = 0; row < rows; ++row) {
      const char* from = codes[row % codes.size()];
      const char* to = codes[(row / codes.size()) % codes.size()];
      const Amount a = MakeAmount(Draw(rng));
      char da[tarvinel::kOutputTextSize], dd[tarvinel::kOutputTextSize];
      char ea[tarvinel::kOutputTextSize], ed[tarvinel::kOutputTextSize];
      const int16 double_code =
          tarvinel::ConvertAmount(double_rates, from, a.value, to, 0, 0, da, dd);
      const int16 exact_code = exact::ConvertExact(exact_rates, from, a.decimal, to,
                                                   exact::Decimal{}, exact::Decimal{}, ea, ed);
      if (double_code != exact_code || std::strcmp(da, ea) != 0) {
        ++differing;
      } else if (std::strcmp(dd, ed) != 0) {
        ++diff_only;
      }
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["differing"] = static_cast<double>(differing);
  state.counters["share_pct"] = 100.0 * static_cast<double>(differing) / static_cast<double>(rows);
  state.counters["round_diff_only"] = static_cast<double>(diff_only);
}

constexpr long long kLedgerRows = 4000000;
BENCHMARK(LedgerDifferences<LogUniformCents>)
    ->Name("LedgerDifferences/log_uniform")
    ->Arg(kLedgerRows)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LedgerDifferences<UniformCents>)
    ->Name("LedgerDifferences/uniform")
    ->Arg(kLedgerRows)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
