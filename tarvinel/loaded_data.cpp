#include "tarvinel/loaded_data.h"

#include <cstring>
#include <ctime>

#include "rdmirva/booking_date.h"
#include "rdmirva/dates.h"
#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "tarvinel/initialize.h"

namespace tarvinel {
namespace {

constexpr char kModuleName[] = "Tarvinel";
constexpr char kAnyVersion[] = "  ";
constexpr char kApplication[] = "        ";

char PhaseOf(const tMVEBProj& proj) {
  if (proj.Land_W[0] == 'N') return '3';
  if (proj.EURO[0] == 'N') return '1';
  return '2';
}

}  // namespace

bool ResolveDateKey(const char* date, char (&key)[kDateTextSize]) {
  // Up to eight characters, NUL behind them, as strncpy leaves them.
  std::size_t i = 0;
  for (; i < sizeof(tDate) && date[i] != '\0'; ++i) key[i] = date[i];
  for (; i < sizeof key; ++i) key[i] = '\0';
  tDate packed;
  std::memcpy(&packed, key, sizeof packed);
  if (!NamesNoDate(packed)) return true;

  // Keyed by today's date, the first such call of a new day loads that
  // day's phase and rates.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) return false;
  tS0Date display;
  tDate today;
  tS0Date_to_tDate(GetFormTM_tS0Date(&local, &display), &today);
  std::memcpy(key, &today, sizeof today);
  return true;
}

int16 LoadSteeringData(const SteeringSource& source, const char (&key)[kDateTextSize],
                       LoadedData& out) {
  const int16 rc =
      iInitializeMirva(source, kModuleName, kAnyVersion, kApplication, key, &out.block);
  out.phase = rc == Rc0000 ? PhaseOf(out.block.Proj) : '\0';
  out.rates = rc == Rc0000 ? RateView(out.block) : RateView();
  return rc;
}

int16 ConvertLoaded(const LoadedData& data, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff) {
  return ConvertAmount(data.rates, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out,
                       round_diff);
}

}  // namespace tarvinel
