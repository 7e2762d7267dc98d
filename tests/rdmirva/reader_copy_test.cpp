// What the reader copies out of the selected record: the rate entries, the
// record's own fields and the chosen project, and nothing else.
#include <gtest/gtest.h>

#include <climits>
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

// Entry k of Kurs_Tab as the reader left it; 'Q' is the fill of the block.
bool Copied(const tMVEB& eb, int k) { return eb.Kurs_Tab[k].Iso_Code[0] != 'Q'; }

// Several source values are longer than what the reader takes from them, and the result block
// starts out filled with 'Q'. A copy that runs one byte too far shows the extra character, one
// that stops too early shows a 'Q' in its place. "EURO" has to come out as "EURQ": three bytes
// taken, the fourth left alone.
TEST(ReaderCopy, TakesEveryFieldByTheCopyTablesAndWritesNothingElse) {
  steerfile::Record record;
  record.Iso_Code_Euro = "EURO";
  record.Iso_Code_Bw = "DEMX";
  record.Kurs_Notierung = "MN";
  record.CpuKz = "XY";
  steerfile::Rate bef = MakeRate("BEFX", "+00403399000", "19990101");
  bef.Whgs_Nr = "0561";
  bef.Land_Schl = "0562";
  // Only one byte of this field is taken, so "02" arrives as "0", while the "2" of the next rate
  // arrives unchanged.
  bef.Anzahl_NKS = "02";
  steerfile::Rate grd = MakeRate("GRD", "+03407500000", "20010101");
  grd.Anzahl_NKS = "2";
  record.rates = {bef, grd};
  steerfile::Project project = MakeProject("TARVINEL", "PREF-TEST-18-CHARS");
  project.T_P_Mode = "TX";
  project.Pref_Prod = "PREF-PROD-18-CHARS";
  project.DB2_SubSys = "DB2P";
  // Six different letters for six one-byte fields, so that two fields exchanged by the copy would
  // show.
  project.Land_W = 'a';
  project.EURO = 'b';
  project.ISIN = 'c';
  project.Geb_Euro = 'd';
  project.HZK_Euro = 'e';
  project.Betr_Gr_Euro = 'f';
  project.StichTag_Dual = "19990104";
  project.StichTag_Euro = "20020228";
  project.StichTag_Geb_Euro = "20010301";
  record.projects = {project};

  const ReadOutcome out = ReadBytes(steerfile::Serialize({record}), Request("01", "TARVINEL"));
  // An ASSERT, because the field checks below mean nothing if the record was not found and copied.
  ASSERT_EQ(out.rc, Rc0000);
  const tMVEB& eb = out.eb;

  EXPECT_EQ(Bytes(eb._EBF.Version), "01Q");
  EXPECT_EQ(Bytes(eb._EBF.Iso_Code_Euro), "EURQ");
  EXPECT_EQ(Bytes(eb._EBF.Iso_Code_Land_W), "DEMQ");
  EXPECT_EQ(Bytes(eb._EBF.Kurs_Notierung), "M");
  EXPECT_EQ(Bytes(eb._EBF.CpuKz), "X");
  // The stamp is the service's, not the reader's.
  EXPECT_EQ(Bytes(eb._EBF.Datum_Ext), std::string(sizeof(tS0Date), 'Q'));
  EXPECT_EQ(Bytes(eb._EBF.Datum_Int), std::string(sizeof(tDate), 'Q'));
  EXPECT_EQ(Bytes(eb._EBF.Zeit_Ext), std::string(sizeof(tS0Time), 'Q'));
  EXPECT_EQ(Bytes(eb._EBF.TODR), std::string(sizeof eb._EBF.TODR, 'Q'));
  EXPECT_EQ(Bytes(eb._EBF.Reserve), std::string(sizeof eb._EBF.Reserve, 'Q'));

  EXPECT_EQ(eb.Ind_letzter_Eintr, 2);
  const tMVEBKuTa& first = eb.Kurs_Tab[0];
  EXPECT_EQ(Bytes(first.Iso_Code), "BEFQ");
  // Twelve characters of rate text and two NULs. The separator behind the text is copied along
  // with it, after the translation has turned its two characters into NULs.
  EXPECT_EQ(Bytes(first.Kurs), "+00403399000\0\0"s);
  EXPECT_EQ(Bytes(first.Whgs_Nr), "056Q");
  EXPECT_EQ(Bytes(first.Land_Schl), "056Q");
  EXPECT_EQ(Bytes(first.Beitritts_Datum), "19990101");
  EXPECT_EQ(Bytes(first.Anzahl_NKS), "0");
  EXPECT_EQ(Bytes(first.Reserve), std::string(sizeof first.Reserve, 'Q'));
  EXPECT_EQ(Bytes(eb.Kurs_Tab[1].Kurs), "+03407500000\0\0"s);
  EXPECT_EQ(Bytes(eb.Kurs_Tab[1].Beitritts_Datum), "20010101");
  EXPECT_EQ(Bytes(eb.Kurs_Tab[1].Anzahl_NKS), "2");
  // Entries the count does not cover must keep the fill in all their bytes, not just in their
  // first field.
  for (int k = 2; k < kKursTabEntries; ++k) {
    EXPECT_EQ(Bytes(eb.Kurs_Tab[k]), std::string(sizeof(tMVEBKuTa), 'Q')) << "entry " << k;
  }

  const tMVEBProj& proj = eb.Proj;
  // The name takes nine bytes: its eight characters and the first separator byte behind them,
  // which is NUL by the time of the copy.
  EXPECT_EQ(Bytes(proj.Anwendung), "TARVINEL\0"s);
  EXPECT_EQ(Bytes(proj.T_P_Mode), "T");
  EXPECT_EQ(Bytes(proj.Pref_Test), "PREF-TEST-18-CHARS");
  EXPECT_EQ(Bytes(proj.Pref_Prod), "PREF-PROD-18-CHARS");
  EXPECT_EQ(Bytes(proj.DB2_SubSys), "DB2P\0"s);
  EXPECT_EQ(Bytes(proj.Land_W) + Bytes(proj.EURO) + Bytes(proj.ISIN) + Bytes(proj.Geb_Euro) +
                Bytes(proj.HZK_Euro) + Bytes(proj.Betr_Gr_Euro),
            "abcdef");
  // The four reserve bytes have no source in the record and keep the fill.
  EXPECT_EQ(Bytes(proj.Mode_Res_1) + Bytes(proj.Mode_Res_2) + Bytes(proj.Mode_Res_3) +
                Bytes(proj.Mode_Res_4),
            "QQQQ");
  EXPECT_EQ(Bytes(proj.StichTag_Dual), "19990104");
  EXPECT_EQ(Bytes(proj.StichTag_Euro), "20020228");
  EXPECT_EQ(Bytes(proj.StichTag_Geb_Euro), "20010301");
  EXPECT_EQ(Bytes(proj.Reserve), std::string(sizeof proj.Reserve, 'Q'));
}

// One search among the project entries. An rc of 443 still comes with a chosen entry, because the
// reader falls back to entry 0 when the name is not found.
struct ProjectCase {
  const char* name;
  std::vector<std::string> entries;
  std::string requested;  // filled up with NULs to nine bytes
  // Left empty, the count follows from the entries written; a value replaces it in the header and
  // can contradict them.
  std::optional<std::string> nProjs;
  int32 rc;
  std::size_t chosen;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const ProjectCase& c, std::ostream* os) { *os << c.name; }

class ProjectSearch : public testing::TestWithParam<ProjectCase> {};

TEST_P(ProjectSearch, ChoosesFirstEntryOfTheNameElseTheFirstEntry) {
  const ProjectCase& c = GetParam();
  steerfile::Record record = MakeRecord();
  record.projects.clear();
  for (std::size_t j = 0; j < c.entries.size(); ++j) {
    // The number goes into Pref_Test because the name cannot tell equal entries apart: with "SAME"
    // at 1 and 2, only "entry 1" proves that the first of them was taken.
    record.projects.push_back(MakeProject(c.entries[j], "entry " + std::to_string(j)));
  }
  record.nProjs = c.nProjs;

  const ReadOutcome out = ReadBytes(steerfile::Serialize({record}), Request("01", c.requested));
  EXPECT_EQ(out.rc, c.rc);
  EXPECT_TRUE(out.closed);
  // Seven characters are "entry " and one digit, which holds for up to ten entries in a case.
  EXPECT_EQ(Bytes(out.eb.Proj.Pref_Test).substr(0, 7), "entry " + std::to_string(c.chosen));
  // Adding a single NUL gives the nine bytes of the field only if the entry names in the table are
  // padded to eight characters.
  EXPECT_EQ(Bytes(out.eb.Proj.Anwendung), c.entries[c.chosen] + "\0"s);
}

// Names are compared over nine bytes. Eight blanks and a NUL are an ordinary name and find entry
// 1, whereas "ABC" filled up with NULs differs from "ABC" filled up with blanks at its fourth
// byte. A count of zero or below leaves nothing to search, so even the name of entry 0 gives 443,
// though that entry is still copied.
INSTANTIATE_TEST_SUITE_P(
    Reader, ProjectSearch,
    testing::Values(
        ProjectCase{"ThirdOfThree", {"PROJ_A  ", "PROJ_B  ", "PROJ_C  "}, "PROJ_C  ", {}, 0, 2},
        ProjectCase{
            "FirstOfTwoEqualNames", {"OTHER   ", "SAME    ", "SAME    "}, "SAME    ", {}, 0, 1},
        ProjectCase{"NoMatchTakesFirst", {"PROJ_A  ", "PROJ_B  "}, "NOPE    ", {}, 443, 0},
        ProjectCase{
            "BlankNameMatchesBlanksAndSeparator", {"PROJ_A  ", "        "}, "        ", {}, 0, 1},
        ProjectCase{"NulFilledNameDoesNotMatchBlanks", {"ABC     "}, "ABC", {}, 443, 0},
        ProjectCase{"NoEntriesCountedZero", {"PROJ_A  "}, "PROJ_A  ", "0000", 443, 0},
        ProjectCase{"NoEntriesCountedNegative", {"PROJ_A  "}, "PROJ_A  ", "-001", 443, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A project entry that the read did not deliver whole is not there: the
// cleared buffer behind it would otherwise match a name of NULs, and an
// entry beyond the buffer would be read from outside it.
struct MissingEntryCase {
  const char* name;
  std::size_t entries;   // entries written, named "PROJ_0" ...
  const char* nProjs;    // the count in the header
  std::size_t file_cut;  // bytes of the record written, 0 for all
  std::string requested;
  int32 rc;
};

void PrintTo(const MissingEntryCase& c, std::ostream* os) { *os << c.name; }

class EntryNotReadWhole : public testing::TestWithParam<MissingEntryCase> {};

// The return code tells whether the entry was accepted as a match: 0 if it was read whole, 443 if
// not. The copied project is not checked here.
TEST_P(EntryNotReadWhole, IsNotThere) {
  const MissingEntryCase& c = GetParam();
  steerfile::Record record = MakeRecord();
  record.projects.clear();
  for (std::size_t j = 0; j < c.entries; ++j) {
    // With one digit and two blanks the name is eight characters long, as the comparison needs;
    // this holds for up to ten entries.
    record.projects.push_back(MakeProject("PROJ_" + std::to_string(j) + "  "));
  }
  record.nProjs = c.nProjs;
  std::string bytes = steerfile::Serialize({record});
  // file_cut counts from the start of the record, so the file prefix has to be added to get the
  // length of the file.
  if (c.file_cut != 0) bytes.resize(kFilePrefixLength + c.file_cut);

  const ReadOutcome out = ReadBytes(bytes, Request("01", c.requested));
  EXPECT_EQ(out.rc, c.rc);
  EXPECT_TRUE(out.closed);
}

// Offset of project entry j from the start of the record. It is also the end of entry j - 1, which
// is how the last case below uses kEntry(2).
constexpr std::size_t kEntry(std::size_t j) { return kProjsOffset + j * sizeof(tpdfProj); }

// An entry takes 136 bytes and the first begins at 3282. Entry 4 ends at 3962 and fits into the
// 4096 bytes, entry 5 would end at 4098, two bytes too far, and entry 6 begins there. In the cut
// files, 20 bytes of entry 1 are not enough, but an entry that ends exactly with the file counts
// as whole.
INSTANTIATE_TEST_SUITE_P(
    Reader, EntryNotReadWhole,
    testing::Values(
        // Seven entries make 4234 bytes; the buffer holds 4096.
        MissingEntryCase{"LastEntryInsideTheBuffer", 7, "0007", 0, "PROJ_4  ", 0},
        MissingEntryCase{"EntryAcrossTheBufferEnd", 7, "0007", 0, "PROJ_5  ", 443},
        MissingEntryCase{"EntryBehindTheBuffer", 7, "0007", 0, "PROJ_6  ", 443},
        MissingEntryCase{"MoreCountedThanWritten", 2, "0009", 0, "\0\0\0\0\0\0\0\0\0"s, 443},
        MissingEntryCase{"EntryCutByTheEndOfTheFile", 2, "0002", kEntry(1) + 20, "PROJ_1  ", 443},
        MissingEntryCase{"EntryEndingAtTheEndOfTheFile", 2, "0002", kEntry(2), "PROJ_1  ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The rest of a record longer than the buffer is read only as far as the
// buffer goes; the fields inside it come out whole.
TEST(ReaderCopy, RecordLongerThanTheBufferIsReadUpToIt) {
  steerfile::Record record = MakeRecord();
  // This entry follows the record's own project and ends at 3282 + 2 * 136 = 3554, well inside the
  // buffer.
  record.projects.push_back(MakeProject("LAST    ", "the last"));
  // The tail brings the record to 6554 bytes, so the 4096-byte buffer is full long before the
  // record ends.
  record.tail = std::string(3000, '\r');
  const ReadOutcome out = ReadBytes(steerfile::Serialize({record}), Request("01", "LAST    "));
  EXPECT_EQ(out.rc, Rc0000);
  EXPECT_EQ(Bytes(out.eb.Proj.Pref_Test).substr(0, 8), "the last");
  EXPECT_EQ(Bytes(out.eb.Kurs_Tab[1].Iso_Code), "DEMQ");
}

struct CountCase {
  const char* name;
  std::string text;  // written from Ind_letzter_Eintr on, over the fields behind it
  // The count as the result block holds it. It is capped at 50 but not raised to 0, so a negative
  // count is handed on as it is.
  int32 stored;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class RateCount : public testing::TestWithParam<CountCase> {};

TEST_P(RateCount, CopiesTheEntriesItCountsUpToFifty) {
  const CountCase& c = GetParam();
  steerfile::Record record = MakeRecord();
  // All fifty entries are filled, so that the number copied depends on the count text alone.
  record.rates.assign(kKursTabEntries, MakeRate("ABC", "+00010000000"));
  std::string bytes = steerfile::Serialize({record});
  // The text is laid over the finished bytes because it may be longer than the count field. As
  // many bytes are replaced as are put in, so everything behind keeps its offset.
  bytes.replace(kFilePrefixLength + offsetof(tpdfFile, Ind_letzter_Eintr), c.text.size(), c.text);

  const ReadOutcome out = ReadBytes(bytes, Request("01"));
  EXPECT_EQ(out.rc, Rc0000);
  EXPECT_EQ(out.eb.Ind_letzter_Eintr, c.stored);
  for (int k = 0; k < kKursTabEntries; ++k) {
    // Checks both sides of the limit: entries below the count are written, the others keep the
    // fill. For a negative count the right side is false for every k, so no entry may be written.
    EXPECT_EQ(Copied(out.eb, k), k < c.stored) << "entry " << k;
  }
  // Nothing was written beyond the table.
  EXPECT_EQ(Bytes(out.eb.Proj.Anwendung), "        \0"s);
}

// The text is read as a C library would read a number: blanks are skipped, a sign is accepted, and
// the first other character ends it, so "3x" is 3 and "AB" is 0. None of these texts changes the
// return code.
INSTANTIATE_TEST_SUITE_P(
    Reader, RateCount,
    testing::Values(CountCase{"Twelve", "12", 12}, CountCase{"LeadingBlank", " 7", 7},
                    CountCase{"PlusSign", "+5", 5}, CountCase{"DigitsThenOther", "3x", 3},
                    CountCase{"NoDigits", "AB", 0}, CountCase{"Blanks", "  ", 0},
                    CountCase{"MinusOne", "-1", -1}, CountCase{"Fifty", "50", 50},
                    CountCase{"AboveFiftyIsFifty", "99", 50},
                    // s6 and the first rate entry in digits: the text runs on
                    // to 24 digits and saturates before it is capped.
                    CountCase{"RunOnDigitsSaturate", std::string(24, '9'), 50},
                    CountCase{"RunOnNegativeSaturates", "-" + std::string(23, '9'), INT_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills the stack where the reader's buffer will lie, so that a buffer left
// uncleared shows other bytes than NUL.
[[gnu::noinline]] void SoilTheStack() {
  // volatile keeps the compiler from dropping stores that nobody reads, and noinline gives the
  // array a stack frame that is free again when the reader is called. Three times the buffer size
  // leaves room for the frames between the two.
  volatile unsigned char soil[3 * kReadBufferSize];
  for (std::size_t i = 0; i < sizeof soil; ++i) soil[i] = 0x5A;
}

TEST(ReaderCopy, FieldsBehindTheBytesReadHoldNul) {
  steerfile::Record record = MakeRecord();
  // The header keeps the count of twelve although only four entries remain after the cut below, so
  // the reader copies eight entries the file did not deliver.
  record.rates.assign(12, MakeRate("ABC", "+00010000000"));
  // The file ends after rate entry 3.
  const std::string bytes = steerfile::Serialize({record}).substr(
      0, kFilePrefixLength + offsetof(tpdfFile, KursTab) + 4 * sizeof(tpdfKuTa));

  // Has to stay directly before the read, since other calls in between could overwrite the soiled
  // bytes.
  SoilTheStack();
  const ReadOutcome out = ReadBytes(bytes, Request("01"));
  EXPECT_EQ(out.rc, Rc01_ProjNichtGef);
  EXPECT_EQ(out.eb.Ind_letzter_Eintr, 12);
  EXPECT_EQ(Bytes(out.eb.Kurs_Tab[3].Iso_Code), "ABCQ");
  for (int k = 4; k < 12; ++k) {
    const tMVEBKuTa& entry = out.eb.Kurs_Tab[k];
    // Three bytes are copied from the cleared buffer, and the fourth is the fill that the copy
    // leaves alone. NULs here show that the copy took place; "QQQQ" would mean that the entry was
    // skipped.
    EXPECT_EQ(Bytes(entry.Iso_Code), "\0\0\0Q"s) << "entry " << k;
    EXPECT_EQ(Bytes(entry.Kurs), std::string(sizeof(taDez4p7), '\0')) << "entry " << k;
    EXPECT_EQ(Bytes(entry.Beitritts_Datum), std::string(sizeof(tDate), '\0')) << "entry " << k;
  }
  // With no project in the file the reader still copies from the place of entry 0, which holds
  // NULs, and reports 443.
  EXPECT_EQ(Bytes(out.eb.Proj.Anwendung), std::string(sizeof out.eb.Proj.Anwendung, '\0'));
  EXPECT_EQ(Bytes(out.eb.Proj.StichTag_Euro), std::string(sizeof(tDate), '\0'));
}

}  // namespace
}  // namespace rdmirva_test
