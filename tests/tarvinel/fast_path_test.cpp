// The prepared conversion against a slow reference that reads the result
// block directly (linear search, rate texts through strtod, the three-decimal
// rounding through an exact decimal expansion and strtod, outputs through
// snprintf) on many random calls: both must give the same code and the same
// bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "rdmirva/field.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "tarvinel/rate_view.h"
#include "tests/tarvinel/exact_fixed.h"

namespace {

// The reference refuses a text exactly when it would not fit the output buffers that Fast declares
// with this size.
constexpr std::size_t kTextSize = tarvinel::kOutputTextSize;

struct Result {
  int16 rc;
  std::string amount;
  std::string diff;
  bool operator==(const Result&) const = default;
};

void PrintTo(const Result& r, std::ostream* os) {
  *os << r.rc << " [" << r.amount << "] [" << r.diff << "]";
}

// The field is copied in front of a zeroed spare byte because strtod needs a terminator. The
// result is still scaled by 10^7: "+00019558300" gives 19558300, which Reference divides to
// 1.95583. A text without a number, such as "x", gives 0.
double ReferenceKurs(const tMVEBKuTa& entry) {
  char text[sizeof entry.Kurs + 1] = {};
  std::memcpy(text, &entry.Kurs, sizeof entry.Kurs);
  return std::strtod(text, nullptr);
}

// The last index is inclusive and capped at the table size, so a negative one finds nothing. The
// first of several equal codes wins.
int ReferenceFind(const tMVEB& eb, const char* iso) {
  for (int i = 0; i <= eb.Ind_letzter_Eintr && i < kKursTabEntries; ++i) {
    if (std::strncmp(iso, eb.Kurs_Tab[i].Iso_Code, 3) == 0) return i;
  }
  return -1;
}

// Infinities and NaN return early because ExactFixed needs a finite value. An exact tie moves away
// from zero: 0.0625 becomes 0.063.
double ReferenceThousandths(double x) {
  if (!std::isfinite(x)) return x;
  return std::strtod(reference::ExactFixed(x, 3).c_str(), nullptr);
}

// The integer text with a suffix, if it fits the caller's buffer.
bool Text(double integral, const char* suffix, std::string& out) {
  // Large enough for any double: the longest has 309 integer digits, plus sign and suffix.
  char text[400];
  std::snprintf(text, sizeof text, "%.0f%s", integral, suffix);
  out = text;
  return out.size() + 1 <= kTextSize;
}

Result Reference(const tMVEB& eb, const char* in, double amount, const char* out, double r1,
                 double r2) {
  // Gives 0 for EUR, 1 for a listed code with a nonzero rate, 2 for one that needs a market rate.
  // A listed code with a zero rate is also 2 but keeps its index, which later selects the
  // decimals.
  const auto classify = [&](const char* iso, int& index) {
    if (std::strncmp(iso, "EUR", 3) == 0) return 0;
    index = ReferenceFind(eb, iso);
    return index >= 0 && ReferenceKurs(eb.Kurs_Tab[index]) != 0.0 ? 1 : 2;
  };
  int in_index = -1;
  int out_index = -1;
  const int selection = 10 * classify(in, in_index) + classify(out, out_index);
  const Result none{Rc02_NichtDarstellbar, "", "0"};
  // Tested before the market rates, so a NaN amount with a zero rate gives this code and not
  // Rc02_MarktKursNull.
  if (!std::isfinite(amount)) return none;
  const auto rate = [&](int i) { return ReferenceKurs(eb.Kurs_Tab[i]) / 1e7; };

  double a = amount;
  // An infinite divisor would turn the amount into a finite 0, so testing the result alone would
  // miss it. Unused slots stay 0.0 and pass.
  double used[2] = {0.0, 0.0};  // the rates the path uses, tested for finiteness
  switch (selection) {
    case 0:
      break;
    case 1:
      a = a * (used[0] = rate(out_index));
      break;
    case 2:
      if (r2 == 0.0) return {Rc02_MarktKursNull, "", "0"};
      a = a * (used[0] = r2);
      break;
    case 10:
      a = a / (used[0] = rate(in_index));
      break;
    case 11:
      // Through EUR, rounded to three decimals on the way: 100 DEM / 1.95583 = 51.12918..., cut to
      // 51.129, times 1936.27 gives 98999.54883 ITL.
      a = ReferenceThousandths(a / (used[0] = rate(in_index))) * (used[1] = rate(out_index));
      break;
    case 12:
      if (r2 == 0.0) return {Rc02_MarktKursNull, "", "0"};
      a = ReferenceThousandths(a / (used[0] = rate(in_index))) * (used[1] = r2);
      break;
    case 20:
      if (r1 == 0.0) return {Rc02_MarktKursNull, "", "0"};
      a = a / (used[0] = r1);
      break;
    case 21:
      if (r1 == 0.0) return {Rc02_MarktKursNull, "", "0"};
      a = ReferenceThousandths(a / (used[0] = r1)) * (used[1] = rate(out_index));
      break;
    case 22:
      if (r1 == 0.0 || r2 == 0.0) return {Rc02_MarktKursNull, "", "0"};
      a = ReferenceThousandths(a / (used[0] = r1)) * (used[1] = r2);
      break;
    default:
      return {Rc02_KursFehlt, "", "0"};
  }
  if (!std::isfinite(used[0]) || !std::isfinite(used[1]) || !std::isfinite(a)) return none;

  // EUR and unlisted codes have no index and so get two decimals.
  const bool whole = out_index != -1 && eb.Kurs_Tab[out_index].Anzahl_NKS[0] == '0';
  const double counted = whole ? a : a * 100.0;
  const double rounded = std::round(counted);
  // The difference is exact minus rounded, in units of 1e-10. An amount of 51.129188 counts as
  // 5112.9188 hundredths and rounds to 5113; the remainder of about -0.0812 is scaled by only 1e8,
  // since counted already holds a factor of 100.
  const double cut = std::round((counted - rounded) * (whole ? 1e10 : 1e8));
  if (!std::isfinite(counted) || !std::isfinite(cut)) return none;
  Result r{Rc0000, "", ""};
  if (!Text(rounded, whole ? "" : "e-2", r.amount) || !Text(cut, "e-10", r.diff)) return none;
  return r;
}

Result Fast(const tarvinel::RateView& rates, const char* in, double amount, const char* out,
            double r1, double r2) {
  // Left uninitialised on purpose of the comparison: ConvertAmount must terminate both texts on
  // refusals too, where the reference expects "" and "0".
  char amount_out[kTextSize];
  char round_diff[kTextSize];
  const int16 rc = tarvinel::ConvertAmount(rates, in, amount, out, r1, r2, amount_out, round_diff);
  return {rc, amount_out, round_diff};
}

// Codes that collide in three characters, end early or repeat.
const char* const kCodes[] = {"EUR", "DEM", "ITL", "USD", "DE", "D", "", "DEMX", "ITX", "ESP"};

// One generator feeds every draw, so a fixed seed repeats a run only while the order of the draws
// stays the same.
class RandomCalls {
 public:
  explicit RandomCalls(unsigned seed) : rng_(seed) {}

  // A table of random entries and a count that may be negative or past it.
  tMVEB Table() {
    tMVEB eb;
    ClearRecord(eb);
    const int entries = Pick(0, kKursTabEntries);
    for (int i = 0; i < entries; ++i) {
      tMVEBKuTa& e = eb.Kurs_Tab[i];
      std::strncpy(e.Iso_Code, Code(), 3);
      const std::string kurs = Kurs();
      std::memcpy(&e.Kurs, kurs.data(), std::min(kurs.size(), sizeof e.Kurs));
      e.Anzahl_NKS[0] = Pick(0, 3) == 0 ? '0' : '2';
    }
    const int count_kind = Pick(0, 9);
    // One table in ten gets a negative index and one in ten an index from 50 to 99. Otherwise the
    // inclusive index is the entry count, so the search also meets one unfilled entry unless the
    // table is full.
    eb.Ind_letzter_Eintr = count_kind == 0 ? -Pick(1, 5) : count_kind == 1 ? Pick(50, 99) : entries;
    return eb;
  }

  const char* Code() { return kCodes[Pick(0, std::size(kCodes) - 1)]; }

  // Amounts of every size, cents, ties at three decimals and odd values.
  double Amount() {
    switch (Pick(0, 6)) {
      case 0:
        return Pick(0, 100000000) / 100.0;
      case 1:
        return -Pick(0, 100000) / 100.0;
      case 2:
        return (Pick(0, 2000000) * 2 + 1) / 2000.0;  // xxx.xxx5
      case 3:
        return std::ldexp(Unit(), Pick(-30, 80));
      case 4:
        // The sign matters because "%.0f" prints negative zero as "-0".
        return Pick(0, 1) ? -0.0 : 0.0;
      case 5: {
        const double odd[] = {std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 5e-324};
        return odd[Pick(0, std::size(odd) - 1)];
      }
      default:
        return Unit() * 1e4;
    }
  }

  double MarketRate() {
    switch (Pick(0, 5)) {
      case 0:
        return 0.0;
      case 1:
        return std::numeric_limits<double>::infinity();
      case 2:
        return std::ldexp(Unit(), Pick(-40, 40));
      default:
        return Pick(1, 2000000) / 10000.0;
    }
  }

 private:
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  double Unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_); }

  // Mostly well-formed rate texts; some zero, signed, blank or cut short.
  std::string Kurs() {
    // The all-zero text and "x" both read as 0 and push a listed code onto the market rate; the
    // negative text is nonzero and counts as a fixed rate.
    switch (Pick(0, 7)) {
      case 0:
        return "+00000000000";
      case 1:
        return "-00019558300";
      case 2:
        return " 12345";
      case 3:
        return "+1e3";
      case 4:
        return "x";
      default: {
        std::string digits = "+";
        for (int i = 0; i < 11; ++i) digits += static_cast<char>('0' + Pick(0, 9));
        return digits;
      }
    }
  }

  std::mt19937 rng_;
};

TEST(FastPath, SameBytesAsTheReferenceOnRandomCalls) {
  RandomCalls random(20261222);
  int converted = 0;
  for (int table = 0; table < 400; ++table) {
    const tMVEB eb = random.Table();
    // Prepared once per table and then used for all 500 calls on it.
    const tarvinel::RateView rates(eb);
    for (int call = 0; call < 500; ++call) {
      // Copying three characters into four zeroed bytes keeps the terminator and cuts "DEMX" to
      // "DEM".
      char in[4] = {};
      char out[4] = {};
      std::strncpy(in, random.Code(), 3);
      std::strncpy(out, random.Code(), 3);
      const double amount = random.Amount();
      const double r1 = random.MarketRate();
      const double r2 = random.MarketRate();
      const Result expected = Reference(eb, in, amount, out, r1, r2);
      ASSERT_EQ(Fast(rates, in, amount, out, r1, r2), expected)
          << in << " -> " << out << " amount " << amount << " rates " << r1 << " " << r2;
      converted += expected.rc == Rc0000;
    }
  }
  // The random calls must reach the conversion itself, not only the refusals.
  EXPECT_GT(converted, 50000);
}

}  // namespace
