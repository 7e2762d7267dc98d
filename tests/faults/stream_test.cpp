// The reader on a file that grows or shrinks while it is read: the size it
// measures disagrees with the bytes it then gets. Each outcome is a clear
// code, the stream is closed, and with 442 the result block is untouched.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "rdmirva/file_records.h"
#include "rdmirva/return_codes.h"
#include "tests/rdmirva/blocks.h"

namespace {

using rdmirva_test::Bytes;
using rdmirva_test::MakeRecord;
using rdmirva_test::ReadBytes;
using rdmirva_test::Request;

constexpr std::size_t kRecordFile = kFilePrefixLength + sizeof(tpdfFile);

// A file of a record of version 02 and one of version 01.
std::string TwoRecords() { return steerfile::Serialize({MakeRecord("02"), MakeRecord("01")}); }

struct SizeCase {
  const char* name;
  std::string bytes;    // what the reads deliver
  long claimed;         // the size measured at the start
  const char* version;  // requested
  int32 rc;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SizeDisagrees : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeDisagrees, GivesAClearCodeAndClosesTheStream) {
  const SizeCase& c = GetParam();
  const rdmirva_test::ReadOutcome out = ReadBytes(c.bytes, Request(c.version), 'Q', c.claimed);
  EXPECT_EQ(out.rc, c.rc);
  EXPECT_TRUE(out.closed);
  if (c.rc == Rc01_EBVersFalsch) {
    EXPECT_EQ(Bytes(out.eb), std::string(sizeof out.eb, 'Q')) << "result block written";
  } else {
    // The project was not read: nothing of it is taken for a name.
    EXPECT_EQ(Bytes(out.eb.Proj.Anwendung), std::string(sizeof out.eb.Proj.Anwendung, '\0'));
  }
}

const std::string kOne = steerfile::Serialize({MakeRecord("01")});

INSTANTIATE_TEST_SUITE_P(
    Faults, SizeDisagrees,
    testing::Values(
        // Shrank after it was measured.
        SizeCase{"ShrankToNothing", "", static_cast<long>(kRecordFile), "  ", Rc01_EBVersFalsch},
        SizeCase{"ShrankIntoTheHeader", kOne.substr(0, kFilePrefixLength + 12),
                 static_cast<long>(kRecordFile), "  ", Rc01_EBVersFalsch},
        SizeCase{"ShrankIntoTheRecord", kOne.substr(0, kRecordFile / 2),
                 static_cast<long>(kRecordFile), "  ", Rc01_ProjNichtGef},
        SizeCase{"ShrankBeforeTheSecondRecord", TwoRecords().substr(0, kRecordFile),
                 static_cast<long>(TwoRecords().size()), "01", Rc01_EBVersFalsch},
        // Grew after it was measured: what lies behind the measured end is
        // not looked for.
        SizeCase{"GrewFromNothing", kOne, 0, "  ", Rc01_EBVersFalsch},
        SizeCase{"GrewBySecondRecord", TwoRecords(), static_cast<long>(kRecordFile), "01",
                 Rc01_EBVersFalsch}),
    [](const testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

// Grown behind the record that is selected: the record is read whole.
TEST(SizeDisagreesAfterTheRecord, GrowthBehindTheSelectedRecordChangesNothing) {
  const std::string grown = kOne + std::string(kRecordFile, 'x');
  const rdmirva_test::ReadOutcome out =
      ReadBytes(grown, Request(), 'Q', static_cast<long>(kOne.size()));
  EXPECT_EQ(out.rc, Rc0000);
  EXPECT_TRUE(out.closed);
  EXPECT_EQ(Bytes(out.eb._EBF.Iso_Code_Land_W), "DEMQ");
}

}  // namespace
