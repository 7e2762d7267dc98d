// The exported entry end to end: steering-data files written by the tests,
// the cache of the loaded block, the cut arguments and the failure paths.
// Every test runs in a process of its own, so each starts on a fresh cache.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "steerfile/steerfile.h"
#include "tarvinel/tarvinel.h"
#include "tests/support/environment.h"

namespace {

namespace fs = std::filesystem;

struct Call {
  int16_t code;
  std::string amount;
  std::string phase;
  std::string diff;
};

Call Convert(const std::string& from, double amount, const std::string& to, const std::string& date,
             double drate1 = 0, double drate2 = 0) {
  char iso_in[16] = {}, iso_out[16] = {}, date_text[32] = {};
  from.copy(iso_in, sizeof iso_in - 1);
  to.copy(iso_out, sizeof iso_out - 1);
  date.copy(date_text, sizeof date_text - 1);
  char amount_out[TARVINEL_TEXT_SIZE], phase[2], round_diff[TARVINEL_TEXT_SIZE];
  const int16_t code =
      TARVINEL(iso_in, amount, iso_out, amount_out, drate1, drate2, date_text, phase, round_diff);
  return {code, amount_out, phase, round_diff};
}

steerfile::Rate MakeRate(const char* iso, const char* kurs, const char* accession,
                         const char* nks) {
  steerfile::Rate rate;
  rate.Iso_Code = iso;
  rate.Kurs_s4p7 = kurs;
  rate.Beitritts_Datum = accession;
  rate.Anzahl_NKS = nks;
  return rate;
}

// DEM and ITL from 1999, GRD from 2001; dual period 1999-01-01 to
// 2002-02-28 for the project of eight blanks that the entry asks for.
steerfile::Record EuroRecord(const char* euro_day = "20020301") {
  steerfile::Record record;
  record.rates = {MakeRate("DEM", "+00019558300", "19990101", "2"),
                  MakeRate("ITL", "+19362700000", "19990101", "0"),
                  MakeRate("GRD", "+03407500000", "20010101", "0")};
  steerfile::Project project;
  project.Anwendung = "        ";
  project.StichTag_Dual = "19990101";
  project.StichTag_Euro = euro_day;
  project.StichTag_Geb_Euro = "20010101";
  record.projects = {project};
  return record;
}

class EntryTest : public ::testing::Test {
 protected:
  void Write(const steerfile::Record& record) {
    testsupport::WriteFile(path_, steerfile::Serialize({record}));
  }

  testsupport::TempDir dir_;
  std::string path_ = (dir_.path() / "MIRVA.DAT").string();
  testsupport::ScopedEnv steudat_{"MIRVA_STEUDAT", path_};
  testsupport::ScopedTimeZone utc_{"UTC"};
};

struct PhaseCase {
  const char* date;
  const char* from;
  double amount;
  const char* to;
  double drate1;
  int16_t code;
  const char* amount_out;
  const char* phase;
};

TEST_F(EntryTest, ConvertsInEveryPhase) {
  Write(EuroRecord());
  const PhaseCase cases[] = {
      // Before the dual period no currency has a fixed rate; only entry 0 is
      // still searched, with its rate zeroed.
      {"19981231", "DEM", 100, "EUR", 0, 463, "", "1"},
      {"19981231", "DEM", 100, "EUR", 2, 0, "5000e-2", "1"},
      {"19981231", "EUR", 1, "ITL", 0, 463, "", "1"},
      // During it, from each currency's accession date on.
      {"20000615", "DEM", 100, "EUR", 0, 0, "5113e-2", "2"},
      {"20000615", "DEM", 100, "ITL", 0, 0, "99000", "2"},
      {"20000615", "GRD", 1000, "EUR", 0, 463, "", "2"},
      {"20010101", "GRD", 1000, "EUR", 0, 0, "293e-2", "2"},
      {"20010101", "EUR", 1, "GRD", 0, 0, "341", "2"},
      // After it, again only market rates.
      {"20020301", "DEM", 100, "EUR", 0, 463, "", "3"},
      {"20020301", "DEM", 100, "EUR", 4, 0, "2500e-2", "3"},
  };
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(std::string(c.date) + " " + c.from + " -> " + c.to);
    const Call call = Convert(c.from, c.amount, c.to, c.date, c.drate1);
    EXPECT_EQ(call.code, c.code);
    EXPECT_EQ(call.amount, c.amount_out);
    EXPECT_EQ(call.phase, c.phase);
    EXPECT_EQ(call.diff, c.code == 0 ? call.diff : "0");
  }
}

TEST_F(EntryTest, SameDateUsesTheLoadedBlockNewDateReadsTheFile) {
  Write(EuroRecord());
  EXPECT_EQ(Convert("DEM", 100, "EUR", "20000615").amount, "5113e-2");
  // A file rewritten under the same date is not read again...
  steerfile::Record changed = EuroRecord();
  changed.rates[0].Kurs_s4p7 = "+00020000000";
  Write(changed);
  EXPECT_EQ(Convert("DEM", 100, "EUR", "20000615").amount, "5113e-2");
  // ...until the date changes, and at every change after that.
  EXPECT_EQ(Convert("DEM", 100, "EUR", "20000616").amount, "5000e-2");
  Write(EuroRecord());
  EXPECT_EQ(Convert("DEM", 100, "EUR", "20000615").amount, "5113e-2");
}

TEST_F(EntryTest, MissingFileGives489AndTheNextCallTriesAgain) {
  const Call missing = Convert("DEM", 100, "EUR", "20000615");
  EXPECT_EQ(missing.code, 489);
  EXPECT_EQ(missing.amount, "");
  EXPECT_EQ(missing.phase, "");
  EXPECT_EQ(missing.diff, "");
  Write(EuroRecord());
  EXPECT_EQ(Convert("DEM", 100, "EUR", "20000615").code, 0);
}

// A failed reload clears the block: the date loaded before must load again
// rather than convert from the cleared block.
TEST_F(EntryTest, PreviousDateReloadsAfterAFailedLoad) {
  Write(EuroRecord());
  ASSERT_EQ(Convert("DEM", 100, "EUR", "20000615").code, 0);
  fs::remove(path_);
  ASSERT_EQ(Convert("DEM", 100, "EUR", "20000616").code, 489);
  EXPECT_EQ(Convert("DEM", 100, "EUR", "20000615").code, 489);
  Write(EuroRecord());
  EXPECT_EQ(Convert("DEM", 100, "EUR", "20000615").amount, "5113e-2");
}

// The state at load is not reachable through a caller's date text.
TEST_F(EntryTest, DateInitLoadsLikeAnyOther) {
  const Call call = Convert("EUR", 1, "EUR", "init");
  EXPECT_EQ(call.code, 489);
  EXPECT_EQ(call.phase, "");
}

// A call naming no date is cached under today's local date: a call with
// today's date in digits finds the block it loaded.
TEST_F(EntryTest, NoDateMeansTodayAndIsCachedUnderTodaysDate) {
  Write(EuroRecord());
  EXPECT_EQ(Convert("EUR", 1, "EUR", "").phase, "3");
  Write(EuroRecord("99991231"));
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char today[9];
  std::strftime(today, sizeof today, "%Y%m%d", &utc);
  for (const char* date : {"00000000", "99999999", static_cast<const char*>(today)}) {
    EXPECT_EQ(Convert("EUR", 1, "EUR", date).phase, "3") << date;
  }
}

TEST_F(EntryTest, CutsCodesAndDateInTheCallersBuffers) {
  Write(EuroRecord());
  char iso_in[] = "DEMARK";
  char iso_out[] = "EURO";
  char date[] = "20000615999";
  char amount_out[TARVINEL_TEXT_SIZE], phase[2], round_diff[TARVINEL_TEXT_SIZE];
  EXPECT_EQ(TARVINEL(iso_in, 100, iso_out, amount_out, 0, 0, date, phase, round_diff), 0);
  EXPECT_STREQ(iso_in, "DEM");
  EXPECT_STREQ(iso_out, "EUR");
  EXPECT_STREQ(date, "20000615");
  EXPECT_STREQ(amount_out, "5113e-2");
}

TEST_F(EntryTest, NullArgumentsGive403AndNothingIsWrittenThroughThem) {
  Write(EuroRecord());
  char iso_in[] = "DEMX", iso_out[] = "EURX", date[] = "20000615";
  char amount_out[TARVINEL_TEXT_SIZE] = "old", phase[2] = "x",
       round_diff[TARVINEL_TEXT_SIZE] = "old";
  EXPECT_EQ(TARVINEL(iso_in, 1, iso_out, amount_out, 0, 0, date, phase, nullptr), 403);
  EXPECT_STREQ(iso_in, "DEM");
  EXPECT_STREQ(amount_out, "");
  EXPECT_STREQ(phase, "");
  EXPECT_EQ(TARVINEL(nullptr, 1, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr), 403);
  EXPECT_EQ(TARVINEL(iso_in, 1, iso_out, amount_out, 0, 0, nullptr, phase, round_diff), 403);
  EXPECT_STREQ(round_diff, "");
}

// Many threads with different dates and currencies get exactly the results
// of one thread calling alone.
void ExpectSerialResultsFromThreads() {
  struct Job {
    const char* from;
    const char* to;
    const char* date;
    double drate1;
    Call expected;
  };
  std::vector<Job> jobs;
  for (const char* date : {"19981231", "20000615", "20010101", "20020301"}) {
    for (const char* from : {"DEM", "ITL", "GRD", "EUR"}) {
      for (const char* to : {"EUR", "DEM", "GRD"}) {
        Job job{from, to, date, 1.5, {}};
        job.expected = Convert(from, 1234.5, to, date, job.drate1);
        jobs.push_back(job);
      }
    }
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 400; ++i) {
        const Job& job = jobs[(i * 7 + t * 13) % jobs.size()];
        const Call call = Convert(job.from, 1234.5, job.to, job.date, job.drate1);
        if (call.code != job.expected.code || call.amount != job.expected.amount ||
            call.phase != job.expected.phase || call.diff != job.expected.diff) {
          ++mismatches;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(EntryTest, ConcurrentCallersGetTheSerialResults) {
  Write(EuroRecord());
  ExpectSerialResultsFromThreads();
}

// The same on a file old enough for its read to be trusted: the threads
// change dates on the one read, each after one look at the file.
TEST_F(EntryTest, ConcurrentCallersOnAnUnchangedFileGetTheSerialResults) {
  Write(EuroRecord());
  const auto written = fs::last_write_time(path_);
  const auto trusted = std::chrono::file_clock::to_sys(written) + std::chrono::seconds(3);
  for (int i = 0; i < 40 && std::chrono::system_clock::now() < trusted; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ExpectSerialResultsFromThreads();
}

// A file rewritten in place with the same size at once after a read looks
// the same to a stat within one tick of its times: it is not trusted, so
// the next date reads it again.
TEST_F(EntryTest, SameSizeRewriteInPlaceAtOnceAfterALoadIsSeen) {
  Write(EuroRecord());
  ASSERT_EQ(Convert("DEM", 100, "EUR", "20000615").amount, "5113e-2");
  steerfile::Record changed = EuroRecord();
  changed.rates[0].Kurs_s4p7 = "+00020000000";
  const std::string bytes = steerfile::Serialize({changed});
  ASSERT_EQ(bytes.size(), fs::file_size(path_));
  std::FILE* file = std::fopen(path_.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  EXPECT_EQ(Convert("DEM", 100, "EUR", "20000616").amount, "5000e-2");
}

// A thread that converted for one date and finds another thread has loaded
// a new date since reloads its own, from the file as it is now, exactly as
// one shared block would: no thread converts on a load that is not the last.
TEST_F(EntryTest, EachThreadSeesTheLastLoadNotItsOwnCopy) {
  Write(EuroRecord());
  auto in_thread = [](auto work) { std::thread(work).join(); };
  Call first, second;
  in_thread([&] { first = Convert("DEM", 100.0, "EUR", "20000615"); });
  ASSERT_EQ(first.amount, "5113e-2");

  steerfile::Record changed = EuroRecord();
  changed.rates[0].Kurs_s4p7 = "+00020000000";  // DEM 2.0
  Write(changed);
  // The same date in another thread is still cached: the file is not read.
  in_thread([&] { second = Convert("DEM", 100.0, "EUR", "20000615"); });
  EXPECT_EQ(second.amount, "5113e-2");

  std::thread a([&] {
    first = Convert("DEM", 100.0, "EUR", "20000615");
    ASSERT_EQ(first.amount, "5113e-2");  // this thread's copy, still the last load
    std::thread([&] { second = Convert("DEM", 100.0, "EUR", "20000616"); }).join();
    EXPECT_EQ(second.amount, "5000e-2");  // a new date reads the changed file
    first = Convert("DEM", 100.0, "EUR", "20000615");
  });
  a.join();
  EXPECT_EQ(first.amount, "5000e-2");
}

// The key is the date text up to its first NUL: bytes behind a NUL do not
// make another date, so the load is kept.
TEST_F(EntryTest, BytesBehindTheDatesEndDoNotChangeTheKey) {
  Write(EuroRecord());
  char iso_in[4] = "DEM", iso_out[4] = "EUR", amount[TARVINEL_TEXT_SIZE], phase[2],
       diff[TARVINEL_TEXT_SIZE];
  char date[9] = {'2', '0', '0', '0', '0', '6', '1', '5', '\0'};
  ASSERT_EQ(TARVINEL(iso_in, 100.0, iso_out, amount, 0, 0, date, phase, diff), 0);
  steerfile::Record changed = EuroRecord();
  changed.rates[0].Kurs_s4p7 = "+00020000000";
  Write(changed);
  char cut_date[9] = {'2', '0', '0', '0', '0', '6', '1', '5', '\0'};
  cut_date[6] = '\0';  // "200006", with "15" behind the NUL
  ASSERT_EQ(TARVINEL(iso_in, 100.0, iso_out, amount, 0, 0, cut_date, phase, diff), 0);
  EXPECT_STREQ(amount, "5000e-2");  // a new key: the changed file was read
  Write(EuroRecord());
  EXPECT_EQ(Convert("DEM", 100, "EUR", "200006").amount, "5000e-2");  // the same key
}

}  // namespace
