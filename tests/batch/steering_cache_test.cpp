#include "batch/steering_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rdmirva/return_codes.h"
#include "tests/batch/euro_ledger.h"

namespace {

struct Key {
  explicit Key(const char* date) {
    std::memcpy(text, date, std::min(std::strlen(date), sizeof text - 1));
  }
  batch::DateKey text{};
};

class SteeringCacheTest : public ::testing::Test {
 protected:
  batchtest::SteeringFile file_;
  testsupport::ScopedTimeZone utc_{"UTC"};
  batch::SteeringCache cache_{file_.path()};
};

TEST_F(SteeringCacheTest, EachDateLoadsOnceWhateverTheOrder) {
  for (const char* date : {"19990101", "20011231", "19990101", "20011231", "19990101"}) {
    EXPECT_EQ(cache_.Find(Key(date).text).code, Rc0000);
  }
  EXPECT_EQ(cache_.loads(), 2u);
}

TEST_F(SteeringCacheTest, PhaseIsKeptPerDate) {
  EXPECT_EQ(cache_.Find(Key("19981231").text).phase, '1');
  EXPECT_EQ(cache_.Find(Key("19990101").text).phase, '2');
  EXPECT_EQ(cache_.Find(Key("20260701").text).phase, '3');
}

// Dates whose rate tables are equal share one copy; the ones before and
// after an accession date do not.
TEST_F(SteeringCacheTest, DatesWithTheSameTableShareIt) {
  const batch::DateData a = cache_.Find(Key("19990104").text);
  const batch::DateData b = cache_.Find(Key("20000630").text);
  const batch::DateData greece = cache_.Find(Key("20010101").text);
  EXPECT_EQ(a.data, b.data);
  EXPECT_NE(a.data, greece.data);
  EXPECT_EQ(cache_.Find(Key("19980101").text).data, cache_.Find(Key("20300101").text).data);
}

// A thread's memo gives what the shared cache gives, for keys in its table
// of days and beside it (other years, no calendar day, not digits), asked
// twice: once to fill the memo, once from it. A bounded sample of days.
TEST_F(SteeringCacheTest, MemoOfDatesGivesWhatTheCacheGives) {
  std::vector<std::string> keys = {"19000101", "18991231", "20991231", "21000101", "19990230",
                                   "19990100", "19991301", "1999010x", "00000000", "99999999",
                                   "19990104", "20001231", "20010101", "19981231", "19990101",
                                   "20260630", "20260701", ""};
  std::mt19937 random(2026);
  for (int i = 0; i < 120; ++i) {
    keys.push_back(std::to_string(1990 + random() % 40) +
                   std::to_string(101 + random() % 12).substr(1) +
                   std::to_string(100 + random() % 32).substr(1));
  }
  batch::DateLookup lookup(cache_);
  for (int round = 0; round < 2; ++round) {
    for (const std::string& key : keys) {
      const batch::DateData memo = lookup.Find(Key(key.c_str()).text);
      const batch::DateData shared = cache_.Find(Key(key.c_str()).text);
      EXPECT_EQ(memo.code, shared.code) << key;
      EXPECT_EQ(memo.phase, shared.phase) << key;
      EXPECT_EQ(memo.data, shared.data) << key;
      // The same with the day's place as reading the field gives it.
      batch::DateKey read{};
      std::int32_t index = 0;
      if (batch::ReadDate(key, batch::kDefaultDateFormat, read, &index) !=
          batch::DateReading::kDate) {
        continue;
      }
      const batch::DateData indexed = lookup.Find(read, index);
      EXPECT_EQ(indexed.code, shared.code) << key;
      EXPECT_EQ(indexed.phase, shared.phase) << key;
      EXPECT_EQ(indexed.data, shared.data) << key;
    }
  }
}

TEST(SteeringCacheFailureTest, FailedLoadIsRememberedWithItsCode) {
  testsupport::TempDir dir;
  batch::SteeringCache cache((dir.path() / "missing.dat").string());
  for (int i = 0; i < 3; ++i) {
    const batch::DateData date = cache.Find(Key("20011231").text);
    EXPECT_EQ(date.code, Rc03_DateiFehler);
    EXPECT_EQ(date.phase, '\0');
    EXPECT_EQ(date.data, nullptr);
  }
  EXPECT_EQ(cache.loads(), 1u);
}

// Threads asking for the same dates at once still load each date once and
// all see the same data: a few dates of each phase, and a day of every
// month of 1998 to 2026 (never the first), which the threads meet at once
// and fill in together, each new rate table among them too.
TEST_F(SteeringCacheTest, ThreadsShareEachLoad) {
  std::vector<std::string> dates = {"19990101", "20010101", "20080101",
                                    "20150101", "20260101", "19980101"};
  for (int year = 1998; year <= 2026; ++year) {
    for (int month = 1; month <= 12; ++month) {
      char date[9];
      std::snprintf(date, sizeof date, "%04d%02d%02d", year, month, 2 + (year + month) % 27);
      dates.emplace_back(date);
    }
  }
  std::vector<std::vector<const tarvinel::LoadedData*>> seen(4);
  std::vector<std::thread> threads;
  for (auto& mine : seen) {
    threads.emplace_back([&] {
      batch::DateLookup lookup(cache_);
      for (int round = 0; round < 50; ++round) {
        for (const std::string& date : dates)
          mine.push_back(lookup.Find(Key(date.c_str()).text).data);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(cache_.loads(), dates.size());
  for (const auto& mine : seen) EXPECT_EQ(mine, seen[0]);
}

}  // namespace
