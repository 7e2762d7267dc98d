// What a run did: rows read, converted and failed by code, and the control
// totals of the converted rows per currency pair, all exact.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/decimal_total.h"
#include "rdmirva/types.h"

namespace batch {

// A currency code as a row hands it to the conversion: up to three
// characters, NUL-padded.
using CodeText = char[4];

struct PairTotals {
  std::uint64_t rows = 0;
  DecimalTotal amount;      // the input amounts, as written in the ledger
  DecimalTotal converted;   // the converted amounts
  DecimalTotal round_diff;  // the parts cut off by the rounding

  void Merge(const PairTotals& other);
};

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
  std::unordered_map<std::uint64_t, PairTotals> pairs;   // by PairKey
  std::unordered_map<std::uint64_t, AuditCounts> audit;  // by PairKey
  bool audited = false;                                  // the run compared both paths

  std::uint64_t rows_failed() const { return rows_read - rows_converted; }
  void Merge(const Summary& other);
};

std::uint64_t PairKey(const CodeText& from, const CodeText& to);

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
