// A handle and its file over time: a file rewritten, removed and put back
// between calls, one rewritten in place at once after a read, and several
// threads converting on one handle.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "handle/selvaran_handle.h"
#include "handle/steering_source.h"
#include "steerfile/steerfile.h"
#include "tests/batch/euro_ledger.h"
#include "tests/handle/handle_rows.h"

namespace {

// The Mark at another rate, with a text of the same length.
steerfile::Record WithMarkRate(const char* kurs) {
  steerfile::Record record = batchtest::EuroRecord();
  for (steerfile::Rate& rate : record.rates) {
    if (rate.Iso_Code == "DEM") rate.Kurs_s4p7 = kurs;
  }
  return record;
}

class HandleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write(WithMarkRate("+00019558300"));
    ASSERT_EQ(selvaran_open(path_.c_str(), nullptr, &handle_), 0);
  }
  void TearDown() override { selvaran_close(handle_); }

  void Write(const steerfile::Record& record) {
    testsupport::WriteFile(path_, steerfile::Serialize({record}));
  }
  // Sets the file's modification time an hour back (its change time stays
  // recent, so the handle still reads it again at each call).
  void Age() {
    const std::filesystem::file_time_type hour_ago =
        std::filesystem::last_write_time(path_) - std::chrono::hours(1);
    std::filesystem::last_write_time(path_, hour_ago);
  }

  // 100 DEM in euro on a date of the dual period: its amount text or code.
  std::string MarkInEuro(const char* date = "20011231") {
    char digits[SELVARAN_DIGITS_SIZE];
    const int32_t code =
        selvaran_convert(handle_, SELVARAN_ENGINE_DOUBLE, "DEM", "100", "EUR", date, nullptr,
                         nullptr, digits, nullptr, nullptr, nullptr, nullptr);
    return code == 0 ? std::string(digits) : "code " + std::to_string(code);
  }

  testsupport::TempDir dir_;
  std::string path_ = (dir_.path() / "MIRVA.DAT").string();
  selvaran_handle* handle_ = nullptr;
};

TEST_F(HandleFileTest, EveryCallSeesTheFileAsItIsNow) {
  EXPECT_EQ(MarkInEuro(), "5113");
  // Rewritten in place at once, same size: seen at the next call.
  Write(WithMarkRate("+00020000000"));
  EXPECT_EQ(MarkInEuro(), "5000");
  std::filesystem::remove(path_);
  EXPECT_EQ(MarkInEuro(), "code 489");
  EXPECT_EQ(selvaran_check(handle_), 489);
  Write(WithMarkRate("+00040000000"));
  EXPECT_EQ(selvaran_check(handle_), 0);
  EXPECT_EQ(MarkInEuro(), "2500");
  // A change of the modification time alone is seen as well.
  Age();
  EXPECT_EQ(MarkInEuro("20000101"), "2500");
  EXPECT_EQ(MarkInEuro(), "2500");
  Write(WithMarkRate("+00019558300"));
  Age();
  EXPECT_EQ(MarkInEuro(), "5113");
  // A file replaced by another (rename) is another inode.
  const std::string next = path_ + ".new";
  testsupport::WriteFile(next, steerfile::Serialize({WithMarkRate("+00020000000")}));
  std::filesystem::rename(next, path_);
  EXPECT_EQ(MarkInEuro(), "5000");
}

TEST_F(HandleFileTest, ThreadsOnOneHandleGetTheResultsOfOne) {
  Age();
  constexpr std::size_t kRows = 4000;
  std::vector<std::string> from(kRows), to(kRows), amounts(kRows);
  std::vector<int32_t> dates(kRows);
  for (std::size_t i = 0; i < kRows; ++i) {
    from[i] = batchtest::kEuroCodes[i % 21];
    to[i] = i % 3 == 0 ? "EUR" : batchtest::kEuroCodes[(i * 7) % 21];
    amounts[i] = std::to_string(i * 37 % 100000) + "." + std::to_string(i % 100);
    dates[i] = 19990101 + static_cast<int32_t>(i % 12) * 100 + static_cast<int32_t>(i % 28) +
               static_cast<int32_t>(i % 28) * 10000;
  }
  const handletest::TextColumn f(from, 3), t(to, 3), a(amounts, 16);
  const selvaran_column date = {dates.data(), SELVARAN_COLUMN_INT32, 0};
  const auto convert = [&](int32_t engine) {
    return handletest::Convert(handle_, engine, kRows, f.column(), t.column(), a.column(), date);
  };
  const handletest::CallResult want[2] = {convert(0), convert(1)};
  constexpr int kThreads = 4;
  std::vector<handletest::CallResult> got(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] { got[i] = convert(i % 2); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_EQ(got[i].rows.size(), kRows);
    for (std::size_t row = 0; row < kRows; ++row) {
      const handletest::RowResult& a_row = got[i].rows[row];
      const handletest::RowResult& w_row = want[i % 2].rows[row];
      ASSERT_EQ(a_row.code, w_row.code) << i << " " << row;
      ASSERT_EQ(a_row.amount, w_row.amount) << i << " " << row;
      ASSERT_EQ(a_row.cut, w_row.cut) << i << " " << row;
    }
  }
}

}  // namespace

namespace {

// A clock an hour ahead: every file looks old enough to be trusted.
std::int64_t HourAhead() { return tarvinel::RealTimeNs() + 3'600'000'000'000; }

TEST(SteeringSourceTest, AFileIsReadOncePerIdentityAndDate) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "MIRVA.DAT").string();
  testsupport::WriteFile(path, steerfile::Serialize({batchtest::EuroRecord()}));
  const handle::DateKey first = "20011231", second = "20011130";
  handle::SteeringSource trusting(path, "        ", HourAhead);
  const auto generation = trusting.Current();
  EXPECT_EQ(generation->Find(first).code, 0);
  EXPECT_EQ(generation->Find(second).code, 0);
  EXPECT_EQ(trusting.Current(), generation);
  EXPECT_EQ(trusting.Current()->Find(first).phase, '2');
  EXPECT_EQ(generation->loads(), 2u);
  // Dates with one rate table share its exact table too.
  EXPECT_EQ(generation->Find(first).exact, generation->Find(second).exact);
  // Another identity: a new generation.
  testsupport::WriteFile(path, steerfile::Serialize({WithMarkRate("+00020000000")}));
  EXPECT_NE(trusting.Current(), generation);
  // A file written within the margin of its read is read again each time.
  handle::SteeringSource wary(path, "        ");
  const auto fresh = wary.Current();
  EXPECT_NE(wary.Current(), fresh);
}

}  // namespace
