// The writer of steering-data files lays its records out as the reader
// expects them.
#include "steerfile/steerfile.h"

#include <gtest/gtest.h>

#include <string>

#include "rdmirva/file_records.h"

namespace {

using namespace std::string_literals;

// Two identical records are written so that the second one's position shows where the first ends.
// Expected fields are blank-padded to their width and followed by their separator pair.
TEST(Steerfile, WritesPrefixHeaderFieldsAndEntriesAtTheirOffsets) {
  steerfile::Record record;
  record.rates = {steerfile::Rate{}};
  record.projects = {steerfile::Project{}, steerfile::Project{}};
  record.tail = "end";
  const std::string bytes = steerfile::Serialize({record, record}, "PREFIX");

  // The projects start at a fixed offset even though only one rate is given. In numbers this is
  // 3282 + 2 * 136 + 3 = 3557, the recLEN in the header below: it covers the record through its
  // tail but not the file prefix.
  const std::size_t length = kProjsOffset + 2 * sizeof(tpdfProj) + 3;
  ASSERT_EQ(bytes.size(), kFilePrefixLength + 2 * length);
  EXPECT_EQ(bytes.substr(0, kFilePrefixLength), "PREFIX    ");
  const std::string header = "00003557;;01;;0002;;J ;;";
  EXPECT_EQ(bytes.substr(kFilePrefixLength, sizeof(tpdfHeader)), header);
  EXPECT_EQ(bytes.substr(kFilePrefixLength + length, sizeof(tpdfHeader)), header);
  EXPECT_EQ(bytes.substr(kFilePrefixLength + sizeof(tpdfHeader), 58),
            "EUR ;;DEM ;;M ;;X ;;" + std::string(32, ' ') + ";;01;;");
  // The second slot of the rate table was not filled, so it holds blanks but keeps its separators.
  EXPECT_EQ(bytes.substr(kFilePrefixLength + offsetof(tpdfFile, KursTab), 2 * sizeof(tpdfKuTa)),
            "DEM ;;+00019558300;;276 ;;276 ;;19990101;;2 ;;" + std::string(16, ' ') + ";;" +
                "    ;;            ;;    ;;    ;;        ;;  ;;" + std::string(16, ' ') + ";;");
  EXPECT_EQ(bytes.substr(kFilePrefixLength + kProjsOffset, sizeof(tpdfProj)),
            "        ;;P ;;" + std::string(18, ' ') + ";;" + std::string(18, ' ') + ";;" +
                "    ;;JJNNNN    ;;19990101;;20020101;;20010101;;" + std::string(32, ' ') + ";;");
  EXPECT_EQ(bytes.substr(kFilePrefixLength + length - 3, 3), "end");
}

// GCC 12 at -O3 reports these string assignments falsely (overlapping
// copies, uninitialised members) once it inlines them; they are plain assignments.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Texts set by hand are only fitted to their field: "-1" is padded to 8 bytes and "12345" is cut
// to 1234. s1 replaces the first separator pair alone; the later pairs come from separator, where
// "|" is padded to two bytes.
TEST(Steerfile, RawCountsAndSeparatorsReplaceTheComputedOnes) {
  steerfile::Record record;
  record.recLEN = "-1";
  record.nProjs = "12345";
  record.Ind_letzter_Eintr = "7";
  record.s1 = "\0;"s;
  record.separator = "|";
  const std::string bytes = steerfile::Serialize({record});
  EXPECT_EQ(bytes.substr(kFilePrefixLength, sizeof(tpdfHeader)), "-1      \0;01| 1234| J | "s);
  EXPECT_EQ(bytes.substr(kFilePrefixLength + offsetof(tpdfFile, Ind_letzter_Eintr), 4), "7 | ");
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace
