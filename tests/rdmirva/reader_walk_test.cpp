// The record walk of the reader: which record a request selects, how the
// walk moves from header to header and where it ends.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "rdmirva/file_records.h"
#include "rdmirva/reader.h"
#include "rdmirva/return_codes.h"
#include "tests/rdmirva/blocks.h"

namespace rdmirva_test {
namespace {

using namespace std::string_literals;

// Records told apart by their Iso_Code_Bw "R0", "R1", ...
std::vector<steerfile::Record> NumberedRecords(const std::vector<std::string>& versions) {
  std::vector<steerfile::Record> records;
  for (std::size_t i = 0; i < versions.size(); ++i) {
    records.push_back(MakeRecord(versions[i]));
    records.back().Iso_Code_Bw = "R" + std::to_string(i);
  }
  return records;
}

void ExpectUntouched(const tMVEB& eb) {
  EXPECT_EQ(Bytes(eb), std::string(sizeof eb, 'Q')) << "result block written";
}

struct VersionCase {
  const char* name;
  std::vector<std::string> versions;
  std::string requested;
  int32 rc;
  int selected;  // index of the record taken, -1 for none
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class VersionWalk : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionWalk, SelectsFirstRecordOfRequestedVersion) {
  const VersionCase& c = GetParam();
  const ReadOutcome out =
      ReadBytes(steerfile::Serialize(NumberedRecords(c.versions)), Request(c.requested));
  EXPECT_EQ(out.rc, c.rc);
  EXPECT_TRUE(out.closed);
  if (c.selected < 0) {
    ExpectUntouched(out.eb);
  } else {
    EXPECT_EQ(Bytes(out.eb._EBF.Iso_Code_Land_W), "R" + std::to_string(c.selected) + " Q");
    EXPECT_EQ(Bytes(out.eb._EBF.Version), c.versions[c.selected] + "Q");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reader, VersionWalk,
    testing::Values(VersionCase{"BlanksTakeFirstWhateverItsVersion", {"02", "01"}, "  ", 0, 0},
                    VersionCase{"SkipsOtherVersions", {"02", "03", "01"}, "01", 0, 2},
                    VersionCase{"FirstOfTwoEqualVersionsWins", {"01", "01"}, "01", 0, 0},
                    VersionCase{"ComparesRawBytesNotNumbers", {"01"}, "1 ", 442, -1},
                    VersionCase{"LeadingBlankIsNoDigit", {"01"}, " 1", 442, -1},
                    VersionCase{"NoRecordOfTheVersion", {"01", "02"}, "03", 442, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The next header is read recLEN bytes after the start of the skipped one,
// however many bytes its fields take and however long it is; a 16-bit
// length would have gone wrong above 32767.
class SkipByRecLen : public testing::TestWithParam<std::size_t> {};

TEST_P(SkipByRecLen, FindsNextHeaderAtRecLen) {
  std::vector<steerfile::Record> records = NumberedRecords({"02", "01"});
  records[0].tail = std::string(GetParam(), '7');
  const std::string bytes = steerfile::Serialize(records);
  ASSERT_EQ(std::stoul(bytes.substr(kFilePrefixLength, sizeof(tpdfHeader::recLEN))),
            sizeof(tpdfFile) + GetParam());

  const ReadOutcome out = ReadBytes(bytes, Request("01"));
  EXPECT_EQ(out.rc, Rc0000);
  EXPECT_EQ(Bytes(out.eb._EBF.Iso_Code_Land_W), "R1 Q");
}

INSTANTIATE_TEST_SUITE_P(Reader, SkipByRecLen, testing::Values(0, 100, 40000 - 3418));

// Bytes behind the last record count only when a whole header fits.
TEST(ReaderWalk, TrailingBytesShorterThanAHeaderChangeNothing) {
  const std::string records = steerfile::Serialize(NumberedRecords({"01"}));
  const std::string header = "00000024;;02;;0001;;J ;;";

  const ReadOutcome shorter = ReadBytes(records + header.substr(0, 23), Request("02"));
  EXPECT_EQ(shorter.rc, Rc01_EBVersFalsch);
  ExpectUntouched(shorter.eb);

  const ReadOutcome whole = ReadBytes(records + header, Request("02"));
  EXPECT_EQ(whole.rc, Rc01_ProjNichtGef);
  EXPECT_EQ(Bytes(whole.eb._EBF.Version), "02Q");
}

// Below 34 bytes there is no room for a header behind the prefix.
class SmallFile : public testing::TestWithParam<std::pair<std::size_t, int32>> {};

TEST_P(SmallFile, HoldsNoRecordUpTo33Bytes) {
  const auto [size, rc] = GetParam();
  const std::string bytes = steerfile::Serialize({MakeRecord()}).substr(0, size);
  const ReadOutcome out = ReadBytes(bytes, Request("  "));
  EXPECT_EQ(out.rc, rc);
  EXPECT_TRUE(out.closed);
  if (rc == Rc01_EBVersFalsch) ExpectUntouched(out.eb);
}

INSTANTIATE_TEST_SUITE_P(Reader, SmallFile,
                         testing::Values(std::pair<std::size_t, int32>{0, Rc01_EBVersFalsch},
                                         std::pair<std::size_t, int32>{10, Rc01_EBVersFalsch},
                                         std::pair<std::size_t, int32>{33, Rc01_EBVersFalsch},
                                         std::pair<std::size_t, int32>{34, Rc01_ProjNichtGef}));

TEST(ReaderWalk, RecLenPastTheEndOfTheFileEndsTheWalk) {
  std::vector<steerfile::Record> records = NumberedRecords({"02", "01"});
  records[0].recLEN = "99999999";
  const std::string bytes = steerfile::Serialize(records);

  const ReadOutcome skipped = ReadBytes(bytes, Request("01"));
  EXPECT_EQ(skipped.rc, Rc01_EBVersFalsch);
  ExpectUntouched(skipped.eb);

  // Selected, it is read as far as the file goes.
  const ReadOutcome selected = ReadBytes(bytes, Request("02"));
  EXPECT_EQ(selected.rc, Rc0000);
  EXPECT_EQ(Bytes(selected.eb._EBF.Iso_Code_Land_W), "R0 Q");
}

// A length shorter than the header would keep the walk on the spot (0) or
// send it backwards; such a header ends the walk, and is not taken even
// when its version is the one asked for.
class ShortRecLen : public testing::TestWithParam<std::string> {};

TEST_P(ShortRecLen, EndsTheWalk) {
  std::vector<steerfile::Record> records = NumberedRecords({"02", "01"});
  records[0].recLEN = GetParam();
  const std::string bytes = steerfile::Serialize(records);
  for (const char* version : {"01", "02", "  "}) {
    const ReadOutcome out = ReadBytes(bytes, Request(version));
    EXPECT_EQ(out.rc, Rc01_EBVersFalsch) << "version " << version;
    EXPECT_TRUE(out.closed);
    ExpectUntouched(out.eb);
  }
}

INSTANTIATE_TEST_SUITE_P(Reader, ShortRecLen,
                         testing::Values("00000000", "00000023", "-0000100", "ABCDEFGH",
                                         "        "));

// A stream that ends before the size it reported (a file cut short after it
// was measured): the bytes of a header read in part are no header.
TEST(ReaderWalk, HeaderNotReadWholeEndsTheWalk) {
  const std::string bytes = steerfile::Serialize(NumberedRecords({"02"})) + "00003418;;01";
  const ReadOutcome out =
      ReadBytes(bytes, Request("01"), 'Q', static_cast<long>(bytes.size()) + 100);
  EXPECT_EQ(out.rc, Rc01_EBVersFalsch);
  EXPECT_TRUE(out.closed);
  ExpectUntouched(out.eb);
}

// The prefix and the header's fLast, s2 and s4 are not read.
TEST(ReaderWalk, PrefixAndUnreadHeaderFieldsHoldAnything) {
  steerfile::Record record = MakeRecord();
  const ReadOutcome plain = ReadBytes(steerfile::Serialize({record}), Request("01"));

  record.fLast = "\r\0"s;
  std::string odd = steerfile::Serialize({record}, "\0\r\n;;ABCDE"s);
  odd.replace(kFilePrefixLength + offsetof(tpdfHeader, s2), sizeof(split), "\n\0"s);
  odd.replace(kFilePrefixLength + offsetof(tpdfHeader, s4), sizeof(split), "01");
  const ReadOutcome out = ReadBytes(odd, Request("01"));

  EXPECT_EQ(out.rc, Rc0000);
  EXPECT_EQ(Bytes(out.eb), Bytes(plain.eb));
}

TEST(ReaderWalk, NullArgumentGives403AndLeavesTheStreamOpen) {
  const std::string bytes = steerfile::Serialize({MakeRecord()});
  tMVSB sb = Request("01");
  tMVEB eb;
  for (int missing = 0; missing < 3; ++missing) {
    testsupport::StreamProbe probe;
    std::FILE* fp = testsupport::OpenTestStream(bytes, &probe);
    std::memset(&eb, 'Q', sizeof eb);
    EXPECT_EQ(ReadPDFromFile(missing == 0 ? nullptr : fp, missing == 1 ? nullptr : &sb,
                             missing == 2 ? nullptr : &eb),
              Rc00_AdresseFehlt);
    EXPECT_FALSE(probe.closed);
    ExpectUntouched(eb);
    std::fclose(fp);
  }
}

}  // namespace
}  // namespace rdmirva_test
