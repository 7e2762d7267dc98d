// The pairs' totals of chunks added up by the converters in whatever order
// they convert them, against the same chunks merged in input order.
#include "batch/summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Stand-ins for the rate data of two dates: only their addresses count.
const tarvinel::LoadedData kTables[2] = {};

// The totals of chunk `index`: a few pairs, their rows at fixed rates with
// the data of one table or the other, amounts of growing decimals.
batch::Summary Chunk(int index) {
  batch::Summary chunk;
  for (std::uint64_t pair = 1; pair <= 3; ++pair) {
    if ((index + static_cast<int>(pair)) % 4 == 0) continue;  // not in every chunk
    batch::PairTotals& totals = chunk.pairs[pair];
    totals.rows = 1 + static_cast<std::uint64_t>(index);
    batch::DecimalParts parts;
    const std::string amount = std::to_string(index * 7 - 20) + "." + std::string(index % 5, '3');
    batch::SplitDecimal(amount, parts);
    totals.amount.Add(parts);
    totals.fixed_amount.Add(parts);
    // The third pair's first rows at fixed rates come late.
    totals.fixed_rows = pair == 3 && index < 5 ? 0 : 1;
    if (totals.fixed_rows != 0) totals.fixed_data = &kTables[(index + pair) % 2];
  }
  chunk.audit[2] = {1, static_cast<std::uint64_t>(index % 2)};
  return chunk;
}

TEST(ConverterTotalsTest, AnyOrderOnAnyConvertersGivesTheTotalsOfInputOrder) {
  constexpr int kChunks = 12;
  batch::Summary in_order;
  for (int i = 0; i < kChunks; ++i) in_order.Merge(Chunk(i));

  std::mt19937 random(7);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<int> order(kChunks);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    batch::ConverterTotals converters[3];
    for (const int i : order) {
      batch::ConverterTotals& totals = converters[random() % 3];
      // The pairs' totals come from the converter's rows, with their
      // chunk's place, and so do the audit counts.
      const batch::Summary rows = Chunk(i);
      for (const auto& [key, pair] : rows.pairs) {
        totals.Add(key, pair, 100 + static_cast<std::uint64_t>(i));
      }
      for (const auto& [key, counts] : rows.audit) totals.AddAudit(key, counts);
    }
    converters[0].Absorb(converters[2]);
    converters[1].Absorb(converters[0]);
    batch::Summary run;
    converters[1].MoveInto(run);

    ASSERT_EQ(run.pairs.size(), in_order.pairs.size());
    for (const auto& [key, expected] : in_order.pairs) {
      const batch::PairTotals& got = run.pairs.at(key);
      EXPECT_EQ(got.rows, expected.rows) << key;
      EXPECT_EQ(got.amount.ToString(), expected.amount.ToString()) << key;
      EXPECT_EQ(got.fixed_rows, expected.fixed_rows) << key;
      EXPECT_EQ(got.fixed_amount.ToString(), expected.fixed_amount.ToString()) << key;
      EXPECT_EQ(got.fixed_data, expected.fixed_data) << "pair " << key << ", trial " << trial;
    }
    EXPECT_EQ(run.audit.at(2).rows, in_order.audit.at(2).rows);
    EXPECT_EQ(run.audit.at(2).differing, in_order.audit.at(2).differing);
  }
}

}  // namespace
