#include "batch/delimiter_choice.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

TEST(ChooseDelimiter, HeaderLinesAndFiles) {
  const struct {
    std::vector<std::string_view> lines;
    char decimal;
    std::string_view thousands;
    char expected;
  } kCases[] = {
      {{"amount;from;to"}, '.', "", ';'},
      {{"amount\tfrom\tto"}, '.', "", '\t'},
      {{"amount|from|to"}, '.', "", '|'},
      {{"a,b;c;d"}, '.', "", ';'},         // the one standing most often
      {{"\"a;b;c\",from"}, '.', "", ','},  // quoted ones do not count
      {{"a,b;c"}, '.', "", ','},           // a tie: the first candidate
      {{"a,b;c"}, ',', "", ';'},           // never the decimal character
      {{"a,b,c|d"}, '.', ",", '|'},        // nor the thousands separator
      {{"amount"}, '.', "", ','},          // none stands
      {{"amount"}, ',', "", ';'},
      {{}, '.', "", ','},
      // A title line above the header, rows with decimal commas: the
      // delimiter that splits the lines alike.
      {{"Report, 2001", "", "amount;from;to", "1,5;DEM;EUR", "2;DEM;EUR"}, '.', "", ';'},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(batch::ChooseDelimiter(c.lines, c.decimal, c.thousands), c.expected)
        << (c.lines.empty() ? std::string_view("(no lines)") : c.lines.back());
  }
}

}  // namespace
