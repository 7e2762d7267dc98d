/*
 * Adds up what the chunks and converters counted and puts the pairs in order for the reports.
 * Summaries have to be merged in input order, because the line numbers and missing rates they keep
 * are the first ones met. ConverterTotals takes pairs in any order instead and settles by the
 * place number which fixed-rate data came first. MoveInto then hands its maps to the run's
 * summary, where SortedPairs and SortedAudit read them.
 */
#include "batch/summary.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace batch {
namespace {

constexpr std::size_t kCodeBytes = sizeof(CodeText) - 1;
// Both codes of a pair share one 64-bit key: 2 * 3 = 6 bytes.
static_assert(2 * kCodeBytes <= sizeof(std::uint64_t));

// offset counts bytes from the low end of the key: 0 gives the source code, kCodeBytes the target.
// A code shorter than three characters ends at its NUL padding.
std::string CodeOf(std::uint64_t key, std::size_t offset) {
  char bytes[kCodeBytes];
  for (std::size_t i = 0; i < kCodeBytes; ++i) {
    bytes[i] = static_cast<char>((key >> (8 * (offset + i))) & 0xff);
  }
  return std::string(bytes, strnlen(bytes, kCodeBytes));
}

}  // namespace

void PairCodes(std::uint64_t key, CodeText& from, CodeText& to) {
  for (std::size_t i = 0; i < sizeof(CodeText); ++i) {
    from[i] = i < kCodeBytes ? static_cast<char>((key >> (8 * i)) & 0xff) : '\0';
    to[i] = i < kCodeBytes ? static_cast<char>((key >> (8 * (kCodeBytes + i))) & 0xff) : '\0';
  }
}

void PairTotals::Merge(const PairTotals& other) {
  rows += other.rows;
  amount.Add(other.amount);
  converted.Add(other.converted);
  round_diff.Add(other.round_diff);
  fixed_rows += other.fixed_rows;
  fixed_amount.Add(other.fixed_amount);
  fixed_converted.Add(other.fixed_converted);
  // The receiver's data win, which makes them the first only when merging runs in input order;
  // ConverterTotals corrects the choice in MoveInto.
  if (fixed_data == nullptr) fixed_data = other.fixed_data;
}

void PairTotals::Zero() {
  rows = 0;
  amount.Zero();
  converted.Zero();
  round_diff.Zero();
  fixed_rows = 0;
  fixed_amount.Zero();
  fixed_converted.Zero();
  fixed_data = nullptr;
  converted_at_once.reset();
  rounding_difference.reset();
}

void Summary::Fail(int32 code, int64 line) {
  ++failures[code];
  std::vector<int64>& lines = failed_lines[code];
  // The count above goes on when the list is full, and the reports tell from the gap that there
  // were more rows.
  if (lines.size() < kFailedLinesKept) lines.push_back(line);
}

void Summary::MissRate(const MissingRate& rate) {
  if (missing_rates.size() >= kMissingRatesKept) return;
  for (const MissingRate& noted : missing_rates) {
    if (noted.SameRate(rate)) return;
  }
  missing_rates.push_back(rate);
}

void Summary::BeyondDouble(int64 line) {
  ++beyond_double;
  if (beyond_double_lines.size() < kBeyondDoubleLinesKept) beyond_double_lines.push_back(line);
}

void Summary::Merge(const Summary& other) {
  rows_read += other.rows_read;
  rows_converted += other.rows_converted;
  for (const auto& [code, rows] : other.failures) failures[code] += rows;
  // Chunks are merged in input order: the first lines stay first.
  for (const auto& [code, lines] : other.failed_lines) {
    std::vector<int64>& mine = failed_lines[code];
    for (const int64 line : lines) {
      if (mine.size() < kFailedLinesKept) mine.push_back(line);
    }
  }
  // MissRate drops a rate both sides noted, keeping the earlier line, and holds the limit across
  // chunks.
  for (const MissingRate& rate : other.missing_rates) MissRate(rate);
  beyond_double += other.beyond_double;
  for (const int64 line : other.beyond_double_lines) {
    if (beyond_double_lines.size() < kBeyondDoubleLinesKept) beyond_double_lines.push_back(line);
  }
  for (const auto& [key, totals] : other.pairs) pairs[key].Merge(totals);
  audited = audited || other.audited;
  for (const auto& [key, counts] : other.audit) {
    AuditCounts& mine = audit[key];
    mine.rows += counts.rows;
    mine.differing += counts.differing;
  }
}

void ConverterTotals::AddPair(std::uint64_t key, const PairTotals& totals) {
  // A pair new here takes a copy: what merging into nothing gives.
  const auto [kept, added] = pairs_.try_emplace(key, totals);
  if (!added) kept->second.Merge(totals);
}

void ConverterTotals::KeepEarliest(std::uint64_t key, const FirstFixed& fixed) {
  const auto [first, added] = first_fixed_.try_emplace(key, fixed);
  // Data from place 7 give way to data from place 3, whichever arrives first; at equal places the
  // kept one stays.
  if (!added && fixed.place < first->second.place) first->second = fixed;
}

void ConverterTotals::Add(std::uint64_t key, const PairTotals& totals, std::uint64_t place) {
  AddPair(key, totals);
  if (totals.fixed_data != nullptr) KeepEarliest(key, FirstFixed{place, totals.fixed_data});
}

void ConverterTotals::AddAudit(std::uint64_t key, const AuditCounts& counts) {
  AuditCounts& mine = audit_[key];
  mine.rows += counts.rows;
  mine.differing += counts.differing;
}

// The places travel in first_fixed_, so the pairs go through AddPair and not Add, which would need
// a place for them.
void ConverterTotals::Absorb(ConverterTotals& other) {
  for (const auto& [key, totals] : other.pairs_) AddPair(key, totals);
  for (const auto& [key, counts] : other.audit_) AddAudit(key, counts);
  for (const auto& [key, fixed] : other.first_fixed_) KeepEarliest(key, fixed);
}

void ConverterTotals::MoveInto(Summary& run) {
  // The moves below replace the run's maps instead of adding to them.
  assert(run.pairs.empty() && run.audit.empty());
  // Until here fixed_data is that of whichever totals arrived first; now each pair gets the data
  // with the smallest place.
  for (auto& [key, totals] : pairs_) {
    const auto first = first_fixed_.find(key);
    totals.fixed_data = first == first_fixed_.end() ? nullptr : first->second.data;
  }
  run.pairs = std::move(pairs_);
  run.audit = std::move(audit_);
  // A moved-from map is valid but its content is unspecified, so clearing makes these totals empty
  // again.
  pairs_.clear();
  audit_.clear();
  first_fixed_.clear();
}

std::vector<PairReport> SortedPairs(const Summary& summary) {
  std::vector<PairReport> pairs;
  pairs.reserve(summary.pairs.size());
  for (const auto& [key, totals] : summary.pairs) {
    // The report points into summary.pairs, so the summary has to outlive it and keep its pairs.
    pairs.push_back({CodeOf(key, 0), CodeOf(key, kCodeBytes), &totals});
  }
  std::sort(pairs.begin(), pairs.end(), [](const PairReport& a, const PairReport& b) {
    return a.from != b.from ? a.from < b.from : a.to < b.to;
  });
  return pairs;
}

std::vector<AuditReport> SortedAudit(const Summary& summary) {
  std::vector<AuditReport> pairs;
  pairs.reserve(summary.audit.size());
  for (const auto& [key, counts] : summary.audit) {
    pairs.push_back({CodeOf(key, 0), CodeOf(key, kCodeBytes), counts});
  }
  std::sort(pairs.begin(), pairs.end(), [](const AuditReport& a, const AuditReport& b) {
    return a.from != b.from ? a.from < b.from : a.to < b.to;
  });
  return pairs;
}

}  // namespace batch
