// The number grammar: the plain form every reader takes, the ledger forms
// (decimal comma, grouping, accounting negatives, blanks) and the prefix
// reading of rate texts.
#include "text/number_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using text::NumberForm;
using text::NumberParts;

// The parts as one plain text ("-1234.5e3"), or "refused".
std::string Scanned(std::string_view input, const NumberForm& form = {}) {
  NumberParts parts;
  if (!text::ScanNumber(input, parts, form)) return "refused";
  // NumberTextLength is an upper bound that counts a full exponent and any separators, so the
  // string is cut to the end the writer returns.
  std::string out(text::NumberTextLength(parts), '\0');
  out.resize(static_cast<std::size_t>(text::WriteNumberText(out.data(), parts) - out.data()));
  return out;
}

struct ScanCase {
  const char* input;
  const char* scanned;
};

// "5." comes back as "5" because the writer sets a point only before a non-empty fraction. "1e" is
// refused because the scan stops in front of a letter without digits, at 1 of 2 bytes, and
// ScanNumber wants the whole text used up.
TEST(NumberScan, PlainForm) {
  const ScanCase kCases[] = {
      {"100", "100"},     {"-0.5", "-0.5"},     {"+7", "7"},          {".5", ".5"},
      {"5.", "5"},        {"1e3", "1e3"},       {"2.5E-1", "2.5e-1"}, {"00012", "00012"},
      {"-0", "-0"},       {"", "refused"},      {"-", "refused"},     {".", "refused"},
      {"1e", "refused"},  {"e5", "refused"},    {"1e+", "refused"},   {" 1", "refused"},
      {"1 ", "refused"},  {"0x1p3", "refused"}, {"inf", "refused"},   {"--1", "refused"},
      {"1,5", "refused"}, {"1.2.3", "refused"}, {"(5)", "refused"},   {"5-", "refused"},
  };
  for (const ScanCase& c : kCases) EXPECT_EQ(Scanned(c.input), c.scanned) << c.input;
}

// The clamp is applied after every digit, so twenty nines cannot overflow the exponent; the sign
// is put on afterwards, which makes the two bounds mirror each other.
TEST(NumberScan, ExponentIsClamped) {
  NumberParts parts;
  ASSERT_TRUE(text::ScanNumber("1e99999999999999999999", parts));
  EXPECT_EQ(parts.exponent, text::kExponentClamp);
  ASSERT_TRUE(text::ScanNumber("1e-99999999999999999999", parts));
  EXPECT_EQ(parts.exponent, -text::kExponentClamp);
}

TEST(NumberScan, LedgerForms) {
  NumberForm comma;
  comma.decimal = ',';
  // Copied after the decimal comma is set, so this form, like the two below, inherits it.
  NumberForm german = comma;
  german.thousands = ".";
  german.accounting_negatives = true;
  german.surrounding_blanks = true;
  NumberForm croatian = comma;
  croatian.thousands = " ";
  NumberForm nbsp = comma;
  // The separator is two bytes long and matches only as a whole; half of it ends the integer and
  // leaves bytes over, hence the refusal.
  nbsp.thousands = "\xC2\xA0";
  NumberForm english;
  english.thousands = ",";
  english.accounting_negatives = true;
  const struct {
    // A reference, so the forms have to be declared before the table and outlive it.
    const NumberForm& form;
    const char* input;
    const char* scanned;
  } kCases[] = {
      {comma, "12,50", "12.50"},
      {comma, "-0,5", "-0.5"},
      {comma, "12.50", "refused"},  // a point that is neither decimal nor separator
      {comma, "1.234", "refused"},
      {german, "1.234,56", "1234.56"},
      {german, "1.234.567", "1234567"},
      {german, "1.234,56-", "-1234.56"},
      {german, " (1.234,56) ", "-1234.56"},
      {german, "( 12,50 )", "-12.50"},
      {german, "  12,5  ", "12.5"},
      {german, "1234,56", "1234.56"},   // grouping may be left out
      {german, "1.23,4", "refused"},    // a group of two
      {german, "1.2345", "refused"},    // a group of four
      {german, "1234.567", "refused"},  // a first group of four
      {german, ".234", "refused"},      // no first group
      {german, "1.234.", "refused"},
      {german, "-(5)", "refused"},  // two signs
      {german, "-5-", "refused"},
      {german, "(5", "refused"},
      {german, "-", "refused"},
      {german, "()", "refused"},
      {croatian, "1 234 567,89", "1234567.89"},
      {croatian, "1  234", "refused"},
      {nbsp,
       "1\xC2\xA0"
       "234,50",
       "1234.50"},
      {nbsp,
       "1\xC2"
       "234,50",
       "refused"},
      {english, "1,234.56", "1234.56"},
      {english, "(1,234.56)", "-1234.56"},
      {english, "1,234,56", "refused"},
  };
  // In "1.234,56" the scan takes 1, then the point with its three digits, then 56 behind the
  // comma. The integer part still holds the separator, and WriteNumberText drops it, which gives
  // 1234.56.
  for (const auto& c : kCases) EXPECT_EQ(Scanned(c.input, c.form), c.scanned) << c.input;
}

TEST(NumberScan, PrefixOfARateText) {
  const struct {
    const char* input;
    bool number;
    const char* scanned;
    // Counted from the start of the text, skipped blanks and sign included: "  -3e2x" uses two
    // blanks, the sign and three more bytes, so 6. An exponent letter without digits is not
    // counted, so "12e" gives 2.
    std::size_t length;
  } kCases[] = {
      {"12.5abc", true, "12.5", 4}, {"  -3e2x", true, "-3e2", 6}, {"12e", true, "12", 2},
      {"12e+", true, "12", 2},      {"\t+.5", true, ".5", 4},     {"x1", false, "", 0},
      {"-", false, "", 0},          {"", false, "", 0},
  };
  for (const auto& c : kCases) {
    NumberParts parts;
    ASSERT_EQ(text::ScanNumberPrefix(c.input, parts), c.number) << c.input;
    // Refused rows carry only placeholders for the text and the length, so they stop here.
    if (!c.number) continue;
    std::string out(text::NumberTextLength(parts), '\0');
    out.resize(static_cast<std::size_t>(text::WriteNumberText(out.data(), parts) - out.data()));
    EXPECT_EQ(out, c.scanned) << c.input;
    EXPECT_EQ(parts.length, c.length) << c.input;
  }
  NumberParts parts;
  // The sign is stored before the digits are looked for, and a refusal does not reset it.
  EXPECT_FALSE(text::ScanNumberPrefix(" -x", parts));
  EXPECT_TRUE(parts.negative);  // the sign a refused text had
}

}  // namespace
