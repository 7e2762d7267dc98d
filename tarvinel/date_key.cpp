#include "tarvinel/date_key.h"

#include <ctime>

#include "rdmirva/dates.h"

namespace tarvinel {

bool TodayKey(DateKey& key) {
  // Keyed by today's date, the first such call of a new day loads that
  // day's phase and rates.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return false;
  tS0Date display;
  tDate today;
  tS0Date_to_tDate(GetFormTM_tS0Date(&local, &display), &today);
  std::memcpy(key, &today, sizeof today);
  key[sizeof today] = '\0';
  return true;
}

bool ResolveDateKey(const char* date, DateKey& key) {
  return CutDateKey(std::string_view(date, strnlen(date, sizeof(tDate))), key) || TodayKey(key);
}

}  // namespace tarvinel
