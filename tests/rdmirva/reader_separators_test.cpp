// The separator rules: the byte translation and which bytes of the selected
// record it ends with NUL.
#include <gtest/gtest.h>

#include <string>

#include "rdmirva/reader.h"
#include "rdmirva/return_codes.h"
#include "tests/rdmirva/blocks.h"

namespace rdmirva_test {
namespace {

using namespace std::string_literals;

struct ReplaceCase {
  const char* name;
  std::string input;
  int32 length;
  std::string token;    // taken up to its first NUL, as a C string
  std::string replace;  // one entry per token position and the terminator
  std::string output;
  int32 count;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class MemReplace : public testing::TestWithParam<ReplaceCase> {};

TEST_P(MemReplace, TranslatesByFirstPositionInToken) {
  const ReplaceCase& c = GetParam();
  std::string bytes = c.input + "~";  // a byte behind the range stays
  EXPECT_EQ(MemReplaceChar(bytes.data(), c.length, c.token.c_str(), c.replace.data()), c.count);
  EXPECT_EQ(bytes, c.output + "~");
}

INSTANTIATE_TEST_SUITE_P(
    Reader, MemReplace,
    testing::Values(ReplaceCase{"SeparatorsAndNul", "a;b\0c"s, 5, ";", "XY", "aXbYc", 2},
                    ReplaceCase{"FirstOccurrenceDecides", "aba", 3, "aab", "123Z", "131", 3},
                    ReplaceCase{"EmptyTokenFindsOnlyNul", "a\0b"s, 3, "", "Z", "aZb", 1},
                    ReplaceCase{"TokenEndsAtItsFirstNul", "a;b", 3, "\0;"s, "Z", "a;b", 0},
                    ReplaceCase{"OnlyTheRange", "a;b;", 2, ";", "XY", "aXb;", 1},
                    ReplaceCase{"EmptyRange", "a;b", 0, ";", "XY", "a;b", 0},
                    ReplaceCase{"NegativeRange", "a;b", -3, ";", "XY", "a;b", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The header's s1 fixes the set; CR and LF join it only when s1 holds no
// NUL, since the set ends at the first one.
struct SeparatorCase {
  const char* name;
  std::string s1;
  std::string separator;  // every other separator field
  std::string Pref_Test;
  std::string Pref_Prod;
  std::string ONull;  // what the rate's s2 left
  int32 rc;           // whether the name, ended by its s1, matched
};

void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.name; }

class SeparatorSet : public testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorSet, EndsFieldsWhereverItsCharactersStand) {
  const SeparatorCase& c = GetParam();
  steerfile::Record record = MakeRecord();
  record.s1 = c.s1;
  record.separator = c.separator;
  steerfile::Project project = MakeProject("TARVINEL", "a;b|c");
  project.Pref_Prod = "d\re\nf";
  record.projects = {project};

  const ReadOutcome out = ReadBytes(steerfile::Serialize({record}), Request("01", "TARVINEL"));
  EXPECT_EQ(out.rc, c.rc);
  EXPECT_EQ(Bytes(out.eb.Proj.Pref_Test).substr(0, 5), c.Pref_Test);
  EXPECT_EQ(Bytes(out.eb.Proj.Pref_Prod).substr(0, 5), c.Pref_Prod);
  EXPECT_EQ(Bytes(out.eb.Kurs_Tab[0].Kurs.ONull), c.ONull);
}

INSTANTIATE_TEST_SUITE_P(
    Reader, SeparatorSet,
    testing::Values(SeparatorCase{"Semicolons", ";;", ";;", "a\0b|c"s, "d\0e\0f"s, "\0\0"s, 0},
                    SeparatorCase{"OtherPair", "|#", "|#", "a;b\0c"s, "d\0e\0f"s, "\0\0"s, 0},
                    SeparatorCase{"FirstByteNulTranslatesNothing", "\0;"s, ";;", "a;b|c", "d\re\nf",
                                  ";;", 443},
                    SeparatorCase{"SecondByteNulLeavesOneCharacter", ";\0"s, ";:", "a\0b|c"s,
                                  "d\re\nf", "\0:"s, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The two bytes behind the rate text become the rate's ONull.
TEST(ReaderSeparators, RateEndsWithWhatItsS2Left) {
  steerfile::Record record = MakeRecord();
  record.rates[1].s2 = "xy";
  const ReadOutcome out = ReadBytes(steerfile::Serialize({record}), Request("01"));
  EXPECT_EQ(Bytes(out.eb.Kurs_Tab[0].Kurs), "+00403399000\0\0"s);
  EXPECT_EQ(Bytes(out.eb.Kurs_Tab[1].Kurs), "+00019558300xy");
}

}  // namespace
}  // namespace rdmirva_test
