// The bounded column writer: however many columns a row gets, the output
// holds each of them whole and in order.
#include "batch/column_writer.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
