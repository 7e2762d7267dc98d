// Currency codes as fields hold them: three letters in either case, blanks
// and tabs around them dropped, everything else refused.
#include "text/currency_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CodeCase {
  const char* what;
  std::string field;
  const char* code;  // nullptr: refused
};

const CodeCase kCodeCases[] = {
    {"upper case", "EUR", "EUR"},
    {"lower case", "dem", "DEM"},
    {"mixed case", "bGn", "BGN"},
    {"blanks and tabs around", " \tfrf\t ", "FRF"},
    {"empty", "", nullptr},
    {"blanks only", "   ", nullptr},
    {"two letters", "EU", nullptr},
    {"four letters", "EURO", nullptr},
    {"a blank inside", "E R", nullptr},
    {"a digit", "EU1", nullptr},
    {"bytes beside the letters", "@[`", nullptr},
    {"a NUL inside", std::string("EU\0", 3), nullptr},
    {"a letter with the high bit", "\xC1\xE1Z", nullptr},
    {"a line feed around", "EUR\n", nullptr},
};

// The reading by the letter of the rule, for the cases below.
bool Reference(std::string field, char (&code)[4]) {
  std::memset(code, 0, sizeof code);
  while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.erase(0, 1);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
  if (field.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = field[i];
    if (c >= 'a' && c <= 'z') {
      code[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      code[i] = c;
    } else {
      std::memset(code, 0, sizeof code);
      return false;
    }
  }
  return true;
}

TEST(CurrencyCodeTest, ThreeLettersInEitherCase) {
  for (const CodeCase& c : kCodeCases) {
    char code[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(text::ReadCurrencyCode(c.field, code), c.code != nullptr) << c.what;
    EXPECT_EQ(std::string(code, sizeof code),
              c.code != nullptr ? std::string(c.code, 4) : std::string(4, '\0'))
        << c.what;
  }
}

// Every three bytes of the ones at the edges of the letters, with blanks
// around them and without, read as the rule reads them.
TEST(CurrencyCodeTest, EveryFieldOfEdgeBytes) {
  const char edges[] = {'@', 'A', 'M',  'Z', '[',  '`',    'a',    'm',    'z',
                        '{', ' ', '\t', '0', '\0', '\x80', '\xC1', '\xE1', '\xFF'};
  for (const char a : edges) {
    for (const char b : edges) {
      for (const char c : edges) {
        const std::string bare = {a, b, c};
        for (const std::string& field : {bare, " " + bare + "\t", bare + " ", bare.substr(1)}) {
          char code[4], expected[4];
          ASSERT_EQ(text::ReadCurrencyCode(field, code), Reference(field, expected)) << field;
          ASSERT_EQ(std::memcmp(code, expected, sizeof code), 0) << field;
        }
      }
    }
  }
}

}  // namespace
