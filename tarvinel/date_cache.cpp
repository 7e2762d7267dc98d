#include "tarvinel/date_cache.h"

#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "rdmirva/return_codes.h"

namespace tarvinel {
namespace {

static_assert(sizeof(tDate) == sizeof(std::uint64_t));

// A hash of what the conversion reads of a loaded block, the count of
// searched entries and the table itself (some kilobytes, hashed once for
// each date a run meets): four words at a time, in four lanes that do not
// wait for one another.
std::size_t HashRateTable(const tMVEB& block) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  constexpr std::size_t kLanes = 4;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&block.Kurs_Tab);
  constexpr std::size_t kSize = sizeof block.Kurs_Tab;
  std::uint64_t lanes[kLanes] = {kSize, static_cast<std::uint32_t>(block.Ind_letzter_Eintr), 1, 2};
  auto mix = [](std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 32);
  };
  std::size_t i = 0;
  for (; i + kLanes * sizeof(std::uint64_t) <= kSize; i += kLanes * sizeof(std::uint64_t)) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i + lane * sizeof word, sizeof word);
      lanes[lane] = mix(lanes[lane], word);
    }
  }
  for (; i < kSize; ++i) lanes[0] = mix(lanes[0], bytes[i]);
  std::uint64_t hash = lanes[0];
  for (std::size_t lane = 1; lane < kLanes; ++lane) hash = mix(hash, lanes[lane]);
  return static_cast<std::size_t>(hash);
}

bool SameRateTable(const tMVEB& a, const tMVEB& b) {
  return a.Ind_letzter_Eintr == b.Ind_letzter_Eintr &&
         std::memcmp(a.Kurs_Tab, b.Kurs_Tab, sizeof a.Kurs_Tab) == 0;
}

}  // namespace

DateCache::DateCache(std::string path, CalendarClock clock, const std::string& application)
    : path_(std::move(path)), clock_(clock) {
  const DateKey no_date = {};
  TarvinelRequest(no_date, request_, application.c_str());
  // The start of the read on the cache's clock, in whole seconds: the
  // margin is then two seconds at least.
  const std::time_t started = (clock_ != nullptr ? clock_ : SystemTime)();
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;
  const std::int64_t read_start = static_cast<std::int64_t>(started) * kNsPerSecond;
  struct stat status;
  read_code_ = MV_LesenMirvaDatei(&request_, &read_, path_.c_str(), phased_, &status);
  identity_ = IdentityOf(status);
  trusted_ =
      phased_ && started != static_cast<std::time_t>(-1) && TrustedSince(identity_, read_start);
}

DateData DateCache::Derive(const DateKey& key, LoadedData& derived) const {
  if (!phased_) return DateData{static_cast<int16>(read_code_), '\0', nullptr};
  // The second half of the service on a copy of the read, as a full load
  // of the same bytes would run it.
  tMVSB request = request_;
  std::memcpy(&request._EIN.Buch_Datum, key, sizeof request._EIN.Buch_Datum);
  derived.block = read_;
  // The rate view is made once per rate table, when Find keeps it.
  const int16 code = PreparePhase(
      static_cast<int16>(MV_StempelnUndPhasen(&request, &derived.block, clock_, read_code_)),
      derived);
  return DateData{code, code == Rc0000 ? derived.phase : '\0', nullptr};
}

const LoadedData* DateCache::KeepTable(const LoadedData& derived) {
  const std::size_t hash = HashRateTable(derived.block);
  const std::lock_guard<std::mutex> lock(tables_mutex_);
  std::vector<std::unique_ptr<LoadedData>>& same_hash = tables_[hash];
  for (const std::unique_ptr<LoadedData>& table : same_hash) {
    if (SameRateTable(table->block, derived.block)) return table.get();
  }
  auto kept = std::make_unique<LoadedData>();
  kept->block = derived.block;
  kept->phase = derived.phase;
  kept->rates = RateView(kept->block);
  same_hash.push_back(std::move(kept));
  return same_hash.back().get();
}

std::size_t DateCache::ShardOf(std::uint64_t packed) {
  // The digits of the day and month sit in the high bytes: a multiply
  // spreads them over the top bits.
  constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15u;
  return static_cast<std::size_t>((packed * kSpread) >> 58) % kShards;
}

DateCache::~DateCache() {
  for (std::atomic<YearSlots*>& year : years_) delete year.load(std::memory_order_relaxed);
}

bool DateCache::DaySlot(const DateKey& key, int& year, int& day) {
  int digits[sizeof(tDate)];
  for (std::size_t i = 0; i < sizeof(tDate); ++i) {
    if (key[i] < '0' || key[i] > '9') return false;
    digits[i] = key[i] - '0';
  }
  year = ((digits[0] * 10 + digits[1]) * 10 + digits[2]) * 10 + digits[3] - kFirstYear;
  const int month = digits[4] * 10 + digits[5];
  const int day_of_month = digits[6] * 10 + digits[7];
  if (year < 0 || year >= kYears || month < 1 || month > 12 || day_of_month < 1 ||
      day_of_month > 31) {
    return false;
  }
  day = (month - 1) * 31 + day_of_month - 1;
  return true;
}

void DateCache::Publish(int year, int day, const DateData& date) {
  YearSlots* slots = years_[year].load(std::memory_order_acquire);
  if (slots == nullptr) {
    auto made = std::make_unique<YearSlots>();
    if (years_[year].compare_exchange_strong(slots, made.get(), std::memory_order_acq_rel)) {
      slots = made.release();
    }
  }
  DayEntry& entry = slots->days[day];
  if (entry.ready.load(std::memory_order_relaxed)) return;
  entry.code = date.code;
  entry.phase = date.phase;
  entry.data = date.data;
  entry.ready.store(true, std::memory_order_release);
}

DateData DateCache::Find(const DateKey& key) {
  int year = 0, day = 0;
  const bool has_slot = DaySlot(key, year, day);
  if (has_slot) {
    if (const YearSlots* slots = years_[year].load(std::memory_order_acquire)) {
      const DayEntry& entry = slots->days[day];
      if (entry.ready.load(std::memory_order_acquire)) {
        return DateData{entry.code, entry.phase, entry.data};
      }
    }
  }
  const std::uint64_t packed = PackDateKey(key);
  Shard& shard = shards_[ShardOf(packed)];
  {
    const std::lock_guard<std::mutex> lock(shard.mutex);
    if (const auto it = shard.dates.find(packed); it != shard.dates.end()) {
      if (has_slot) Publish(year, day, it->second);
      return it->second;
    }
  }
  // Derived outside the lock: two threads may derive one date at once,
  // and the first to store it wins; the derivation reads only the read.
  // On the stack: only a rate table not met yet is copied to the heap.
  LoadedData derived;
  DateData date = Derive(key, derived);
  if (date.code == Rc03_ZeitFehler) return date;
  if (phased_ && date.code == Rc0000) date.data = KeepTable(derived);
  const std::lock_guard<std::mutex> lock(shard.mutex);
  if (const auto it = shard.dates.find(packed); it != shard.dates.end()) return it->second;
  loads_.fetch_add(1, std::memory_order_relaxed);
  // The bound is kept loosely across shards: a few threads may pass it at once.
  if (cached_.load(std::memory_order_relaxed) < kMaxCachedDates) {
    const auto kept = shard.dates.emplace(packed, date).first;
    cached_.fetch_add(1, std::memory_order_relaxed);
    if (has_slot) Publish(year, day, kept->second);
  }
  return date;
}

std::size_t DateCache::loads() const { return loads_.load(std::memory_order_relaxed); }

}  // namespace tarvinel
