// Reads a rate table and conversion cases from standard input, converts
// each case on exact values and prints the results, for the decimal
// oracle (oracle.py) to check. Lines:
//   rate <code> <twelve-character Kurs text> <Anzahl_NKS digit>
//   convert <from> <amount> <to> <rate1> <rate2>
// Each convert line prints "<code> <amount_out or _> <round_diff>", or
// "refused <amount|rate1|rate2>" when a text is not taken.
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "exact/decimal.h"
#include "exact/exact_conversion.h"
#include "exact/exact_rates.h"
#include "rdmirva/field.h"
#include "rdmirva/records.h"
#include "tarvinel/conversion.h"

namespace {

constexpr std::size_t kKursTextLength = 12;
constexpr std::size_t kCodeLength = 3;

void Convert(const exact::ExactRates& rates, std::istringstream& fields) {
  std::string from, amount_text, to, rate1_text, rate2_text;
  fields >> from >> amount_text >> to >> rate1_text >> rate2_text;
  exact::Decimal amount, rate1, rate2;
  if (exact::ParseDecimal(amount_text, exact::kMaxAmountDigits, amount) !=
      exact::ParseStatus::kOk) {
    std::cout << "refused amount\n";
    return;
  }
  if (exact::ParseDecimal(rate1_text, exact::kMaxRateDigits, rate1) != exact::ParseStatus::kOk) {
    std::cout << "refused rate1\n";
    return;
  }
  if (exact::ParseDecimal(rate2_text, exact::kMaxRateDigits, rate2) != exact::ParseStatus::kOk) {
    std::cout << "refused rate2\n";
    return;
  }
  char amount_out[tarvinel::kOutputTextSize];
  char round_diff[tarvinel::kOutputTextSize];
  const int16 code = exact::ConvertExact(rates, from.c_str(), amount, to.c_str(), rate1, rate2,
                                         amount_out, round_diff);
  std::cout << code << ' ' << (amount_out[0] == '\0' ? "_" : amount_out) << ' ' << round_diff
            << '\n';
}

}  // namespace

int main() {
  tMVEB eb;
  ClearRecord(eb);
  eb.Ind_letzter_Eintr = 0;
  std::optional<exact::ExactRates> rates;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "rate") {
      std::string code, kurs, nks;
      fields >> code >> kurs >> nks;
      if (code.size() != kCodeLength || kurs.size() != kKursTextLength || nks.size() != 1 ||
          eb.Ind_letzter_Eintr >= kKursTabEntries) {
        std::cerr << "bad rate line: " << line << '\n';
        return 2;
      }
      tMVEBKuTa& entry = eb.Kurs_Tab[eb.Ind_letzter_Eintr++];
      std::memcpy(entry.Iso_Code, code.data(), kCodeLength);
      std::memcpy(entry.Kurs.Sign, kurs.data(), kKursTextLength);
      entry.Anzahl_NKS[0] = nks[0];
    } else if (kind == "convert") {
      if (!rates) rates.emplace(eb);
      Convert(*rates, fields);
    } else if (!kind.empty()) {
      std::cerr << "bad line: " << line << '\n';
      return 2;
    }
  }
  return 0;
}
