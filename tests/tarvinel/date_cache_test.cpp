// The cache of one read of a steering-data file: every date derived from
// the read against a full load of the same file for that date, and when a
// read may stand for the file without reading it again.
#include "tarvinel/date_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rdmirva/return_codes.h"
#include "tests/batch/euro_ledger.h"

namespace {

constexpr std::time_t kJune2024 = 1718452800;  // 2024-06-15 12:00:00 UTC
std::time_t FixedClock() { return kJune2024; }
std::time_t Later() { return std::time(nullptr) + 10; }

struct Key {
  explicit Key(const std::string& text) {
    std::memcpy(bytes, text.data(), std::min(text.size(), sizeof bytes - 1));
  }
  tarvinel::DateKey bytes{};
};

std::string RateTable(const tMVEB& block) {
  std::string bytes(reinterpret_cast<const char*>(&block.Ind_letzter_Eintr),
                    sizeof block.Ind_letzter_Eintr);
  const int32 count = std::clamp<int32>(block.Ind_letzter_Eintr + 1, 0, kKursTabEntries);
  bytes.append(reinterpret_cast<const char*>(block.Kurs_Tab), count * sizeof(tMVEBKuTa));
  return bytes;
}

// The key dates of the record (the phases' and every accession date) with
// their neighbours, texts that are no dates, and random days of 1990-2039.
std::vector<std::string> Dates() {
  std::vector<std::string> dates = {"19981231", "19990101", "20001231", "20010101", "20010102",
                                    "20260630", "20260701", "20260702", "init",     "abcdefgh",
                                    "0000000",  "2001",     "99999998", "00000001"};
  for (const char* accession : {"20070101", "20080101", "20090101", "20110101", "20140101",
                                "20150101", "20230101", "20260101"}) {
    const int day = std::stoi(accession);
    for (int d : {day - 1, day, day + 1, day - 8870}) dates.push_back(std::to_string(d));
  }
  std::mt19937 random(20240615);
  std::uniform_int_distribution<int> year(1990, 2039), month(1, 12), day(1, 31);
  for (int i = 0; i < 600; ++i) {
    char text[9];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year(random), month(random), day(random));
    dates.push_back(text);
  }
  return dates;
}

struct FileCase {
  const char* name;
  bool write;          // else no file at all
  bool other_project;  // the only project has another application name
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class DerivedDate : public testing::TestWithParam<FileCase> {};

TEST_P(DerivedDate, EqualsAFullLoadOfTheFile) {
  const FileCase& c = GetParam();
  testsupport::TempDir dir;
  testsupport::ScopedTimeZone utc("UTC");
  const std::string path = (dir.path() / "MIRVA.DAT").string();
  steerfile::Record record = batchtest::EuroRecord();
  if (c.other_project) record.projects[0].Anwendung = "OTHERAPP";
  if (c.write) testsupport::WriteFile(path, steerfile::Serialize({record}));

  tarvinel::DateCache cache(path, FixedClock);
  const SteeringSource source{path.c_str(), FixedClock};
  auto full = std::make_unique<tarvinel::LoadedData>();
  for (int round = 0; round < 2; ++round) {  // the second round from the kept dates
    for (const std::string& date : Dates()) {
      SCOPED_TRACE(date);
      const Key key(date);
      const int16 code = tarvinel::LoadSteeringData(source, key.bytes, *full);
      const tarvinel::DateData derived = cache.Find(key.bytes);
      ASSERT_EQ(derived.code, code);
      EXPECT_EQ(derived.phase, full->phase);
      ASSERT_EQ(derived.data != nullptr, code == Rc0000);
      if (derived.data != nullptr) {
        EXPECT_EQ(RateTable(derived.data->block), RateTable(full->block));
      }
    }
  }
  // Each distinct date was made ready once, in the first round.
  std::set<std::string> distinct;
  for (const std::string& date : Dates()) distinct.insert(std::string(Key(date).bytes, 8));
  EXPECT_EQ(cache.loads(), distinct.size());
}

INSTANTIATE_TEST_SUITE_P(Files, DerivedDate,
                         testing::Values(FileCase{"EuroFile", true, false},
                                         FileCase{"NoFile", false, false},
                                         FileCase{"NoProjectOfBlanks", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A read stands for the file only while its identity is the same and the
// file was older than the read's start by the margin.
TEST(DateCacheTrust, OnlyAnOldEnoughUnchangedFileIsTrusted) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "MIRVA.DAT").string();
  testsupport::WriteFile(path, steerfile::Serialize({batchtest::EuroRecord()}));
  tarvinel::FileIdentity now;
  ASSERT_TRUE(tarvinel::StatIdentity(path.c_str(), now));

  EXPECT_FALSE(tarvinel::DateCache(path).StillCurrent(now));  // written just now
  const tarvinel::DateCache later(path, Later);
  EXPECT_TRUE(later.StillCurrent(now));
  EXPECT_EQ(later.identity(), now);

  // The same size rewritten in place: another identity.
  steerfile::Record changed = batchtest::EuroRecord();
  changed.rates[2].Kurs_s4p7 = "+00020000000";
  testsupport::WriteFile(path, steerfile::Serialize({changed}));
  tarvinel::FileIdentity rewritten;
  ASSERT_TRUE(tarvinel::StatIdentity(path.c_str(), rewritten));
  EXPECT_EQ(rewritten.size, now.size);
  EXPECT_EQ(rewritten.inode, now.inode);
  EXPECT_FALSE(later.StillCurrent(rewritten));

  // A failed read stands for nothing.
  EXPECT_FALSE(tarvinel::DateCache((dir.path() / "none").string(), Later).StillCurrent({}));
}

}  // namespace
