// The steering data of the booking dates a caller meets, from one read of
// one steering-data file: the file is read and parsed once, and the block
// of each date (its phase, the rates zeroed for that phase and the
// accession dates, the flags) is derived from that read on the date's
// first use and kept, so that the cost of many conversions depends neither
// on the order of their dates nor on how many there are. Safe to share
// between threads.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "rdmirva/records.h"
#include "rdmirva/service.h"
#include "rdmirva/types.h"
#include "tarvinel/date_key.h"
#include "tarvinel/file_identity.h"
#include "tarvinel/loaded_data.h"

namespace tarvinel {

// What a conversion of a date converts with.
struct DateData {
  int16 code = 0;     // the load's result; a conversion of the date gets it unless it is 0
  char phase = '\0';  // the phase text; '\0' after a failed load
  // Null after a failed load. Dates with the same rate table share one, so
  // its own phase is that of the first of them: take phase above.
  const LoadedData* data = nullptr;
};

// Beyond this many keys that are no calendar date of 1900 to 2099 (those
// have a slot each), new ones are derived for each call instead of kept,
// so that memory stays bounded whatever the dates asked for.
inline constexpr std::size_t kMaxCachedDates = std::size_t{1} << 18;

class DateCache {
 public:
  // Reads the file at path now, once, for the project entry of application
  // (eight characters); clock stamps each date's block and tells the start
  // of the read. Allocates the read block (some kilobytes) and the path's
  // copy.
  explicit DateCache(std::string path, CalendarClock clock = SystemTime,
                     const std::string& application = kBlankApplication);
  ~DateCache();
  DateCache(const DateCache&) = delete;
  DateCache& operator=(const DateCache&) = delete;

  // The data of a date: what a full load of the file as it was read gives
  // for that date, the same code included. Derived on the date's first use
  // and kept (a failed derivation, the clock without a local time, is not
  // kept). Later changes to the file are not seen. Safe to call from
  // several threads; a known date takes the lock of its shard only. A new date
  // allocates its entry and, for a rate table not met yet, one LoadedData.
  // The data stay valid and unchanged as long as the cache.
  DateData Find(const DateKey& key);

  // The dates made ready so far, failed ones included.
  std::size_t loads() const;

  const std::string& path() const { return path_; }

  // The code of the read: 0 when every date can be derived from it; else
  // the code every date gets (a file that cannot be opened, 489, and the
  // rest) or 443 and 442, which the derivation passes on.
  int16 read_code() const { return static_cast<int16>(read_code_); }

  // The identity of the file read (device, inode, size, times); all zero
  // when none was opened.
  const FileIdentity& identity() const { return identity_; }

  // True when `now`, the identity path has now, is the one read and the
  // file's times were older than the start of the read by kTrustMarginNs:
  // only then can the read stand for the file without reading it again.
  bool StillCurrent(const FileIdentity& now) const { return trusted_ && now == identity_; }

 private:
  // The date's code and phase, its block in derived when the code is 0.
  DateData Derive(const DateKey& key, LoadedData& derived) const;
  // The kept copy of derived's rate table, made on its first use.
  const LoadedData* KeepTable(const LoadedData& derived);
  // The date's data as Derive gives it, with its rate table kept.
  DateData DeriveKept(const DateKey& key);

  const std::string path_;
  const CalendarClock clock_;
  // The read: the request, the block as the file gave it, its code and
  // whether the service goes on to phase it.
  tMVSB request_;
  tMVEB read_;
  int32 read_code_ = 0;
  bool phased_ = false;
  FileIdentity identity_;
  bool trusted_ = false;

  // The dates written as eight digits of the years 1900 to 2099 (a
  // ledger's dates) are kept in slots by year, month and day, found and
  // filled without a lock: the converters of a batch run meet thousands of
  // new dates at their start, all at once. A year's slots are made on its
  // first date. A slot holds a copy of the date's data, four to a cache
  // line.
  static constexpr int kFirstYear = 1900;
  static constexpr int kYears = 200;
  static constexpr int kDaySlots = 12 * 31;
  enum SlotState : std::uint8_t { kEmpty, kFilling, kReady };
  struct DayEntry {
    // kReady once the other members are set; they never change after. The
    // thread that moves it from kEmpty to kFilling sets them.
    std::atomic<std::uint8_t> state{kEmpty};
    int16 code = 0;
    char phase = '\0';
    const LoadedData* data = nullptr;
  };
  struct YearSlots {
    std::array<DayEntry, kDaySlots> days{};
  };
  // False for a key that is no eight digits of those years, months 1 to 12
  // and days 1 to 31.
  static bool DaySlot(const DateKey& key, int& year, int& day);
  DayEntry& SlotOf(int year, int day);
  DateData FindInSlot(const DateKey& key, DayEntry& entry);
  std::array<std::atomic<YearSlots*>, kYears> years_{};

  // Other keys (other digits, blanks: each gets what a load of it gives)
  // in shards by key, each with its own lock, at most kMaxCachedDates.
  static constexpr std::size_t kShards = 64;
  struct Shard {
    mutable std::mutex mutex;
    std::unordered_map<std::uint64_t, DateData> dates;
  };
  static std::size_t ShardOf(std::uint64_t packed);
  DateData FindInShard(const DateKey& key);
  std::array<Shard, kShards> shards_;
  std::atomic<std::size_t> cached_{0};
  std::atomic<std::size_t> loads_{0};

  // Dates with the same rate table share one copy: the conversion reads
  // only the rate table of the loaded data, the phase is kept per date.
  // The kept tables are a list that only grows, read without a lock (a
  // steering file gives a few tens at most); the lock is taken to add one.
  struct KeptTable {
    std::size_t hash;  // of the table's bytes, compared before them
    LoadedData data;
    const KeptTable* next;
  };
  std::mutex tables_mutex_;
  std::atomic<const KeptTable*> tables_{nullptr};
};

// The eight key bytes as one number.
inline std::uint64_t PackDateKey(const DateKey& key) {
  std::uint64_t packed;
  std::memcpy(&packed, key, sizeof packed);
  return packed;
}

}  // namespace tarvinel
