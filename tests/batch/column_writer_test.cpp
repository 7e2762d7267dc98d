// The bounded column writer: however many columns a row gets, the output
// holds each of them whole and in order.
#include "batch/column_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "batch/decimal_total.h"
#include "exact/exact_conversion.h"
#include "tarvinel/conversion.h"

namespace {

TEST(ColumnWriter, ManyColumnsPassTheBufferWhole) {
  std::string out = "row";
  std::string expected = "row";
  {
    batch::ColumnWriter columns(out, ';', ',');
    for (int i = 0; i < 40; ++i) {
      batch::DecimalParts parts;
      ASSERT_TRUE(columns.Conversion("-12345678901234567890e-20", parts));
      columns.Code(-2147483647 - 1);
      columns.Character('2');
      columns.Character('\0');
      columns.Empty();
      EXPECT_FALSE(columns.Conversion("5e2", parts));
      expected += ";-0,12345678901234567890;-2147483648;2;;;";
    }
  }
  EXPECT_EQ(out, expected);
}

// The line end goes behind the columns whole, whether it still fits the
// writer's room, fills it to the last byte, or is longer than all of it.
TEST(ColumnWriter, LineEndFollowsTheColumnsWhole) {
  const std::string long_end(batch::ColumnWriter::kCapacity + 3, '\n');
  for (const std::string& line_end :
       {std::string(), std::string("\n"), std::string("\r\n"),
        std::string(batch::ColumnWriter::kCapacity, '\n'), long_end}) {
    // Enough one-character columns to leave every fill of the room before it.
    for (std::size_t columns_before = 0; columns_before <= batch::ColumnWriter::kCapacity / 2;
         ++columns_before) {
      std::string out = "row";
      std::string expected = "row";
      {
        batch::ColumnWriter columns(out, ',');
        for (std::size_t i = 0; i < columns_before; ++i) columns.Character('1');
        columns.LineEnd(line_end);
      }
      for (std::size_t i = 0; i < columns_before; ++i) expected += ",1";
      expected += line_end;
      ASSERT_EQ(out, expected) << columns_before << " columns, line end of " << line_end.size();
    }
  }
}

// A result of the double path written and totalled from its numbers, as
// a run on doubles does, against the same result written from TARVINEL's
// texts and totalled from their parts: the same columns and the same sums,
// for every sign, both units and the cut-off part, at the edges of the
// digit counts and on random magnitudes below 2^53.
struct Written {
  std::string columns;
  batch::DecimalTotal amounts;
  batch::DecimalTotal diffs;
};

void WriteFromNumbers(const tarvinel::ConvertedUnits& units, char decimal, Written& out) {
  {
    batch::ColumnWriter columns(out.columns, ';', decimal);
    // As a run on doubles hands a result below 2^53 units to the writer.
    columns.Words(exact::WordResult{units.amount_negative, units.diff_negative,
                                    units.whole_units ? 0 : 2, units.amount, units.diff});
  }
  auto signed_units = [](bool negative, std::uint64_t v) {
    return negative ? -static_cast<int64>(v) : static_cast<int64>(v);
  };
  out.amounts.AddUnits(signed_units(units.amount_negative, units.amount),
                       units.whole_units ? 0 : 2);
  out.diffs.AddUnits(signed_units(units.diff_negative, units.diff), 10);
}

void WriteFromTexts(const tarvinel::ConvertedUnits& units, char decimal, Written& out) {
  char amount_text[tarvinel::kOutputTextSize];
  char diff_text[tarvinel::kOutputTextSize];
  ASSERT_TRUE(tarvinel::WriteOutputTexts(units, amount_text, diff_text));
  batch::DecimalParts amount;
  batch::DecimalParts diff;
  {
    batch::ColumnWriter columns(out.columns, ';', decimal);
    ASSERT_TRUE(columns.Conversion(amount_text, amount));
    ASSERT_TRUE(columns.Conversion(diff_text, diff));
  }
  out.amounts.Add(amount);
  out.diffs.Add(diff);
}

TEST(ColumnWriter, DoubleResultsAsNumbersWriteAndSumAsTheirTexts) {
  std::vector<std::uint64_t> magnitudes = {
      0, 1, 9, 10, 99, 100, 101, 4999999999, 5000000000, (std::uint64_t{1} << 53) - 1};
  for (std::uint64_t power = 10; power < (std::uint64_t{1} << 53); power *= 10) {
    magnitudes.insert(magnitudes.end(), {power - 1, power, power + 1});
  }
  std::mt19937_64 rng(1999);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = rng();
    magnitudes.push_back((bits >> 11) >> (bits % 54));
  }
  for (int form = 0; form < 8; ++form) {
    tarvinel::ConvertedUnits units;
    units.small = true;
    units.whole_units = (form & 1) != 0;
    const char decimal = (form & 2) != 0 ? ',' : '.';
    Written numbers;
    Written texts;
    for (std::size_t i = 0; i < magnitudes.size(); ++i) {
      units.amount = magnitudes[i];
      units.diff = magnitudes[(i * 7 + 3) % magnitudes.size()];
      units.amount_negative = ((i + form / 4) & 1) != 0;
      units.diff_negative = ((i / 2) & 1) != 0;
      WriteFromNumbers(units, decimal, numbers);
      WriteFromTexts(units, decimal, texts);
      ASSERT_EQ(numbers.columns, texts.columns) << units.amount << " " << units.diff;
      numbers.columns.clear();
      texts.columns.clear();
    }
    EXPECT_EQ(numbers.amounts.ToString(), texts.amounts.ToString());
    EXPECT_EQ(numbers.diffs.ToString(), texts.diffs.ToString());
  }
}

}  // namespace
