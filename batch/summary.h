// What a run did: rows read, converted and failed by code, and the control
// totals of the converted rows per currency pair, all exact.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/decimal_total.h"
#include "rdmirva/types.h"
#include "tarvinel/loaded_data.h"

namespace batch {

// A currency code as a row hands it to the conversion: up to three
// characters, NUL-padded.
using CodeText = char[4];

struct PairTotals {
  std::uint64_t rows = 0;
  DecimalTotal amount;      // the input amounts, as written in the ledger
  DecimalTotal converted;   // the converted amounts
  DecimalTotal round_diff;  // the parts cut off by the rounding
  // The rows converted at fixed rates only, with the data of the first of
  // them: the rates their sum is converted at once with.
  std::uint64_t fixed_rows = 0;
  DecimalTotal fixed_amount;
  DecimalTotal fixed_converted;
  const tarvinel::LoadedData* fixed_data = nullptr;
  // Once the run is through (SettleTotals): the sum of the fixed-rate
  // amounts converted at once by the same rules, and the sum of their
  // lines less that; empty when a rate text has no exact value.
  std::optional<std::string> converted_at_once;
  std::optional<std::string> rounding_difference;

  void Merge(const PairTotals& other);
  // No rows again, the decimals of the totals kept (DecimalTotal::Zero).
  void Zero();
};

// How many line numbers the summary keeps of each failure code.
inline constexpr std::size_t kFailedLinesKept = 10;

// A market rate rows needed and did not have: the currency, the date it
// lacks a fixed rate on ("2025-12-31"), the side of the pair, and the
// first line that needed it.
struct MissingRate {
  std::string currency;
  std::string date;
  bool source = false;  // the rate_from of the row, else its rate_to
  int64 line = 0;

  bool SameRate(const MissingRate& other) const {
    return currency == other.currency && date == other.date && source == other.source;
  }
};

// How many distinct missing rates the summary names.
inline constexpr std::size_t kMissingRatesKept = 5;

// How many line numbers the summary keeps of rows beyond a double's units.
inline constexpr std::size_t kBeyondDoubleLinesKept = 5;

// An audit's rows of one pair: converted both ways, and of those the rows
// where the code or the converted amount differs.
struct AuditCounts {
  std::uint64_t rows = 0;
  std::uint64_t differing = 0;
};

struct Summary {
  std::uint64_t rows_read = 0;
  std::uint64_t rows_converted = 0;
  std::map<int32, std::uint64_t> failures;               // rows by code
  std::map<int32, std::vector<int64>> failed_lines;      // the first lines of each code
  std::unordered_map<std::uint64_t, PairTotals> pairs;   // by PairKey
  std::unordered_map<std::uint64_t, AuditCounts> audit;  // by PairKey
  std::vector<MissingRate> missing_rates;                // the first distinct ones
  bool audited = false;                                  // the run compared both paths
  // Rows the double arithmetic converted whose amount or result counts
  // 2^53 minor units or more, where a double no longer holds every unit,
  // and the first lines of them.
  std::uint64_t beyond_double = 0;
  std::vector<int64> beyond_double_lines;
  // How the run read and converted, for the reports; empty when unknown.
  std::string how;

  std::uint64_t rows_failed() const { return rows_read - rows_converted; }
  void Merge(const Summary& other);
  // Counts a failed row of the line.
  void Fail(int32 code, int64 line);
  // Notes a missing rate, unless it is noted already or enough are.
  void MissRate(const MissingRate& rate);
  // Counts a row of the line beyond a double's units.
  void BeyondDouble(int64 line);
};

// The pairs' totals and audit counts the converters hand on, in any
// order: the sums do not depend on it, and of the rate data of each pair's
// first fixed-rate row the one of the chunk first in the input is kept.
// The run adds up its converters' at the end instead of every chunk's in
// turn.
class ConverterTotals {
 public:
  // Adds a pair's totals, their data of a first fixed-rate row (if any)
  // met in the chunk at place in the input (a number that grows with it).
  void Add(std::uint64_t key, const PairTotals& totals, std::uint64_t place);
  // Adds a pair's audit counts.
  void AddAudit(std::uint64_t key, const AuditCounts& counts);
  // Adds other's totals to these.
  void Absorb(ConverterTotals& other);
  // Puts the totals into the run's summary, which has no pairs or audit
  // counts of its own.
  void MoveInto(Summary& run);

 private:
  struct FirstFixed {
    std::uint64_t place;
    const tarvinel::LoadedData* data;
  };
  void AddPair(std::uint64_t key, const PairTotals& totals);
  // Keeps fixed as the pair's first unless one earlier in the input is kept.
  void KeepEarliest(std::uint64_t key, const FirstFixed& fixed);
  std::unordered_map<std::uint64_t, PairTotals> pairs_;
  std::unordered_map<std::uint64_t, AuditCounts> audit_;
  std::unordered_map<std::uint64_t, FirstFixed> first_fixed_;
};

// The three code bytes of from, then those of to, in the low six bytes.
inline std::uint64_t PairKey(const CodeText& from, const CodeText& to) {
  auto byte = [](char c, int at) {
    return std::uint64_t{static_cast<unsigned char>(c)} << (8 * at);
  };
  return byte(from[0], 0) | byte(from[1], 1) | byte(from[2], 2) | byte(to[0], 3) | byte(to[1], 4) |
         byte(to[2], 5);
}
// The codes of a key.
void PairCodes(std::uint64_t key, CodeText& from, CodeText& to);

// One pair's totals with its codes, for reports.
struct PairReport {
  std::string from, to;
  const PairTotals* totals;
};

// The pairs in the byte order of their codes, source first.
std::vector<PairReport> SortedPairs(const Summary& summary);

struct AuditReport {
  std::string from, to;
  AuditCounts counts;
};

// The audited pairs in the same order.
std::vector<AuditReport> SortedAudit(const Summary& summary);

}  // namespace batch
