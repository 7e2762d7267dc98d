// The JSON string escaper and the byte quoter in both of their forms.
#include <gtest/gtest.h>

#include <string>

#include "text/byte_quote.h"
#include "text/json_string.h"

namespace {

TEST(JsonString, ToolAndLedgerForms) {
  // Both switches stand opposite to their defaults, so each row shows one text under the two
  // extremes.
  const text::JsonForm kLedger{.short_escapes = false, .replace_malformed = true};
  const struct {
    const char* input;
    const char* tool;
    const char* ledger;
  } kCases[] = {
      {"a\"b\\c", "\"a\\\"b\\\\c\"", "\"a\\\"b\\\\c\""},
      {"\n\t\x01", "\"\\n\\t\\u0001\"", "\"\\u000a\\u0009\\u0001\""},
      {"\xE2\x82\xAC", "\"\xE2\x82\xAC\"", "\"\xE2\x82\xAC\""},
      {"A\xE2\x82", "\"A\xE2\x82\"", "\"A\\ufffd\\ufffd\""},
      {"\xFF", "\"\xFF\"", "\"\\ufffd\""},
      {"\xED\xA0\x80", "\"\xED\xA0\x80\"", "\"\\ufffd\\ufffd\\ufffd\""},  // a surrogate
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(text::JsonString(c.input), c.tool) << c.input;
    EXPECT_EQ(text::JsonString(c.input, kLedger), c.ledger) << c.input;
  }
}

TEST(ByteQuote, NamedAndHexEscapes) {
  // The length 8 is spelled out because the bytes hold a NUL, at which a plain literal would end.
  EXPECT_EQ(text::Quoted(std::string("a\"\\\0\r\n\t\x7f", 8)), "\"a\\\"\\\\\\0\\r\\n\\t\\x7f\"");
  EXPECT_EQ(text::QuotedChar('\''), "'\\''");
  EXPECT_EQ(text::QuotedChar('"'), "'\"'");
  std::string hex;
  // A NUL quote writes none around the bytes.
  text::AppendEscaped(hex, "A\t\\\xE2", text::ByteEscapes::kHex, '\0');
  EXPECT_EQ(hex, "A\\x09\\x5c\\xe2");
}

}  // namespace
