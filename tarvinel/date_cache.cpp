#include "tarvinel/date_cache.h"

#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "rdmirva/return_codes.h"

namespace tarvinel {
namespace {

static_assert(sizeof(tDate) == sizeof(std::uint64_t));

// What the conversion reads of a loaded block: the count of searched
// entries and the table itself.
std::string RateTableBytes(const tMVEB& block) {
  std::string bytes(sizeof block.Ind_letzter_Eintr + sizeof block.Kurs_Tab, '\0');
  std::memcpy(bytes.data(), &block.Ind_letzter_Eintr, sizeof block.Ind_letzter_Eintr);
  std::memcpy(bytes.data() + sizeof block.Ind_letzter_Eintr, block.Kurs_Tab, sizeof block.Kurs_Tab);
  return bytes;
}

// A hash of the table's bytes a word at a time (some kilobytes, hashed
// once for each date a run meets).
std::size_t HashBytes(const std::string& bytes) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  std::uint64_t hash = bytes.size();
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= bytes.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  for (; i < bytes.size(); ++i) {
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * kMultiplier;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 29));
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

DateData DateCache::Derive(const DateKey& key, std::unique_ptr<LoadedData>& loaded) const {
  if (!phased_) return DateData{static_cast<int16>(read_code_), '\0', nullptr};
  // The second half of the service on a copy of the read, as a full load
  // of the same bytes would run it.
  loaded = std::make_unique<LoadedData>();
  tMVSB request = request_;
  std::memcpy(&request._EIN.Buch_Datum, key, sizeof request._EIN.Buch_Datum);
  loaded->block = read_;
  // The rate view is made once per rate table, when Find keeps it.
  const int16 code = PreparePhase(
      static_cast<int16>(MV_StempelnUndPhasen(&request, &loaded->block, clock_, read_code_)),
      *loaded);
  if (code != Rc0000) loaded.reset();
  return DateData{code, code == Rc0000 ? loaded->phase : '\0', nullptr};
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

void DateCache::Publish(int year, int day, const DateData* date) {
  YearSlots* slots = years_[year].load(std::memory_order_acquire);
  if (slots == nullptr) {
    auto made = std::make_unique<YearSlots>();
    if (years_[year].compare_exchange_strong(slots, made.get(), std::memory_order_acq_rel)) {
      slots = made.release();
    }
  }
  slots->days[day].store(date, std::memory_order_release);
}

DateData DateCache::Find(const DateKey& key) {
  int year = 0, day = 0;
  const bool has_slot = DaySlot(key, year, day);
  if (has_slot) {
    if (const YearSlots* slots = years_[year].load(std::memory_order_acquire)) {
      if (const DateData* date = slots->days[day].load(std::memory_order_acquire)) return *date;
    }
  }
  const std::uint64_t packed = PackDateKey(key);
  Shard& shard = shards_[ShardOf(packed)];
  {
    const std::lock_guard<std::mutex> lock(shard.mutex);
    if (const auto it = shard.dates.find(packed); it != shard.dates.end()) {
      if (has_slot) Publish(year, day, &it->second);
      return it->second;
    }
  }
  // Derived outside the lock: two threads may derive one date at once,
  // and the first to store it wins; the derivation reads only the read.
  std::unique_ptr<LoadedData> loaded;
  DateData date = Derive(key, loaded);
  if (date.code == Rc03_ZeitFehler) return date;

  if (loaded != nullptr) {
    TableKey table_key{0, RateTableBytes(loaded->block)};
    table_key.hash = HashBytes(table_key.bytes);
    const std::lock_guard<std::mutex> lock(tables_mutex_);
    auto [table, inserted] = tables_.try_emplace(std::move(table_key));
    if (inserted) {
      loaded->rates = RateView(loaded->block);
      table->second = std::move(loaded);
    }
    date.data = table->second.get();
  }
  const std::lock_guard<std::mutex> lock(shard.mutex);
  if (const auto it = shard.dates.find(packed); it != shard.dates.end()) return it->second;
  loads_.fetch_add(1, std::memory_order_relaxed);
  // The bound is kept loosely across shards: a few threads may pass it at once.
  if (cached_.load(std::memory_order_relaxed) < kMaxCachedDates) {
    const auto kept = shard.dates.emplace(packed, date).first;
    cached_.fetch_add(1, std::memory_order_relaxed);
    if (has_slot) Publish(year, day, &kept->second);
  }
  return date;
}

std::size_t DateCache::loads() const { return loads_.load(std::memory_order_relaxed); }

}  // namespace tarvinel
