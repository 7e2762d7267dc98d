// The irrevocable conversion rates of the currencies that joined the euro,
// in units per euro, as fixed for each accession: the figures a table is
// checked against.
#pragma once

#include <string_view>

namespace steerfile {

struct OfficialRate {
  std::string_view Iso_Code;
  std::string_view rate;  // decimal text, six significant figures
};

inline constexpr OfficialRate kOfficialRates[] = {
    {"ATS", "13.7603"}, {"BEF", "40.3399"},  {"DEM", "1.95583"},  {"ESP", "166.386"},
    {"FIM", "5.94573"}, {"FRF", "6.55957"},  {"IEP", "0.787564"}, {"ITL", "1936.27"},
    {"LUF", "40.3399"}, {"NLG", "2.20371"},  {"PTE", "200.482"},  {"GRD", "340.750"},
    {"SIT", "239.640"}, {"CYP", "0.585274"}, {"MTL", "0.429300"}, {"SKK", "30.1260"},
    {"EEK", "15.6466"}, {"LVL", "0.702804"}, {"LTL", "3.45280"},  {"HRK", "7.53450"},
    {"BGN", "1.95583"},
};

// The official rate of a code, or nullptr for a currency not in the list.
constexpr const OfficialRate* FindOfficialRate(std::string_view code) {
  for (const OfficialRate& official : kOfficialRates) {
    if (official.Iso_Code == code) return &official;
  }
  return nullptr;
}

}  // namespace steerfile
