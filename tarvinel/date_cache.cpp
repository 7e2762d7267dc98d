#include "tarvinel/date_cache.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>

#include "rdmirva/return_codes.h"

namespace tarvinel {
namespace {

static_assert(sizeof(tDate) == sizeof(std::uint64_t));

// A hash of what the conversion reads of a loaded block: the count of
// searched entries and the entries up to it (the table's bytes are
// compared in full when the hashes agree). Hashed once for each date a
// run meets: four words at a time, in four lanes that do not wait for one
// another.
std::size_t HashRateTable(const tMVEB& block) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  constexpr std::size_t kLanes = 4;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&block.Kurs_Tab);
  const int last = block.Ind_letzter_Eintr;
  const std::size_t entries =
      last < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(last) + 1, kKursTabEntries);
  const std::size_t kSize = entries * sizeof block.Kurs_Tab[0];
  std::uint64_t lanes[kLanes] = {kSize, static_cast<std::uint32_t>(last), 1, 2};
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
  // The kept table equal to derived's from table on, up to end.
  auto find = [&](const KeptTable* table, const KeptTable* end) -> const LoadedData* {
    for (; table != end; table = table->next) {
      if (table->hash == hash && SameRateTable(table->data.block, derived.block)) {
        return &table->data;
      }
    }
    return nullptr;
  };
  const KeptTable* first = tables_.load(std::memory_order_acquire);
  if (const LoadedData* kept = find(first, nullptr)) return kept;
  const std::lock_guard<std::mutex> lock(tables_mutex_);
  // Only tables added since the first look are new to it.
  const KeptTable* now = tables_.load(std::memory_order_relaxed);
  if (const LoadedData* kept = find(now, first)) return kept;
  auto* kept = new KeptTable{hash, {}, now};
  kept->data.block = derived.block;
  kept->data.phase = derived.phase;
  kept->data.rates = RateView(kept->data.block);
  tables_.store(kept, std::memory_order_release);
  return &kept->data;
}

std::size_t DateCache::ShardOf(std::uint64_t packed) {
  // The digits of the day and month sit in the high bytes: a multiply
  // spreads them over the top bits.
  constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15u;
  return static_cast<std::size_t>((packed * kSpread) >> 58) % kShards;
}

DateCache::~DateCache() {
  for (std::atomic<YearSlots*>& year : years_) delete year.load(std::memory_order_relaxed);
  for (const KeptTable* table = tables_.load(std::memory_order_relaxed); table != nullptr;) {
    delete std::exchange(table, table->next);
  }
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

DateCache::DayEntry& DateCache::SlotOf(int year, int day) {
  YearSlots* slots = years_[year].load(std::memory_order_acquire);
  if (slots == nullptr) {
    auto made = std::make_unique<YearSlots>();
    if (years_[year].compare_exchange_strong(slots, made.get(), std::memory_order_acq_rel)) {
      slots = made.release();
    }
  }
  return slots->days[day];
}

DateData DateCache::Find(const DateKey& key) {
  int year = 0, day = 0;
  if (DaySlot(key, year, day)) return FindInSlot(key, SlotOf(year, day));
  return FindInShard(key);
}

// On the stack: only a rate table not met yet is copied to the heap.
DateData DateCache::DeriveKept(const DateKey& key) {
  LoadedData derived;
  DateData date = Derive(key, derived);
  if (phased_ && date.code == Rc0000) date.data = KeepTable(derived);
  return date;
}

// Derived outside any lock: two threads may derive one date at once; the
// first to claim the slot keeps its data, and the other takes them once
// they are set (a few stores later).
DateData DateCache::FindInSlot(const DateKey& key, DayEntry& entry) {
  auto kept = [&entry] { return DateData{entry.code, entry.phase, entry.data}; };
  if (entry.state.load(std::memory_order_acquire) == kReady) return kept();
  const DateData date = DeriveKept(key);
  if (date.code == Rc03_ZeitFehler) return date;
  std::uint8_t state = kEmpty;
  if (entry.state.compare_exchange_strong(state, kFilling, std::memory_order_acquire)) {
    entry.code = date.code;
    entry.phase = date.phase;
    entry.data = date.data;
    entry.state.store(kReady, std::memory_order_release);
    loads_.fetch_add(1, std::memory_order_relaxed);
    return date;
  }
  while (entry.state.load(std::memory_order_acquire) != kReady) std::this_thread::yield();
  return kept();
}

DateData DateCache::FindInShard(const DateKey& key) {
  const std::uint64_t packed = PackDateKey(key);
  Shard& shard = shards_[ShardOf(packed)];
  {
    const std::lock_guard<std::mutex> lock(shard.mutex);
    if (const auto it = shard.dates.find(packed); it != shard.dates.end()) return it->second;
  }
  // Derived outside the lock, as in FindInSlot; the first to store it wins.
  const DateData date = DeriveKept(key);
  if (date.code == Rc03_ZeitFehler) return date;
  const std::lock_guard<std::mutex> lock(shard.mutex);
  if (const auto it = shard.dates.find(packed); it != shard.dates.end()) return it->second;
  loads_.fetch_add(1, std::memory_order_relaxed);
  // The bound is kept loosely across shards: a few threads may pass it at once.
  if (cached_.load(std::memory_order_relaxed) < kMaxCachedDates) {
    shard.dates.emplace(packed, date);
    cached_.fetch_add(1, std::memory_order_relaxed);
  }
  return date;
}

std::size_t DateCache::loads() const { return loads_.load(std::memory_order_relaxed); }

}  // namespace tarvinel
