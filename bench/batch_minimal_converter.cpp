// The yardstick of the batch benchmark: the least any converter of the same
// ledger has to do. For each row it reads the amount and the two currency
// codes, converts through the euro with the fixed rates compiled in,
// rounds to the target's minor unit and writes the row with the amount
// added. No steering data, no quoting rules, no phase, code or totals.
//
// Usage: batch_minimal_converter < ledger.csv > converted.csv
// The ledger has the columns amount, from and to among others, no quoted
// fields, and LF line ends.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Currency {
  const char* iso;
  double rate;  // units per euro
  int decimals;
};

constexpr Currency kCurrencies[] = {
    {"EUR", 1.0, 2},     {"ATS", 13.7603, 2}, {"BEF", 40.3399, 0},  {"DEM", 1.95583, 2},
    {"ESP", 166.386, 0}, {"FIM", 5.94573, 2}, {"FRF", 6.55957, 2},  {"IEP", 0.787564, 2},
    {"ITL", 1936.27, 0}, {"LUF", 40.3399, 0}, {"NLG", 2.20371, 2},  {"PTE", 200.482, 0},
    {"GRD", 340.750, 0}, {"SIT", 239.640, 2}, {"CYP", 0.585274, 2}, {"MTL", 0.429300, 2},
    {"SKK", 30.1260, 2}, {"EEK", 15.6466, 2}, {"LVL", 0.702804, 2}, {"LTL", 3.45280, 2},
    {"HRK", 7.53450, 2}, {"BGN", 1.95583, 2},
};
constexpr int kUnknown = -1;
constexpr int kLetters = 26;
constexpr std::size_t kBlock = std::size_t{1} << 20;

// Index of a three-letter code in kCurrencies, by a table over all codes.
class CodeTable {
 public:
  CodeTable() : index_(kLetters * kLetters * kLetters, kUnknown) {
    for (int i = 0; i < static_cast<int>(std::size(kCurrencies)); ++i) {
      index_[Slot(kCurrencies[i].iso)] = i;
    }
  }
  int Find(std::string_view code) const {
    if (code.size() != 3) return kUnknown;
    for (const char c : code) {
      if (c < 'A' || c > 'Z') return kUnknown;
    }
    return index_[Slot(code.data())];
  }

 private:
  static std::size_t Slot(const char* c) {
    return static_cast<std::size_t>(((c[0] - 'A') * kLetters + (c[1] - 'A')) * kLetters +
                                    (c[2] - 'A'));
  }
  std::vector<int> index_;
};

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

int Column(const std::vector<std::string_view>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return static_cast<int>(i);
  }
  std::fprintf(stderr, "no column %.*s\n", static_cast<int>(name.size()), name.data());
  return kUnknown;
}

struct Columns {
  int amount, from, to;
};

void ConvertLine(std::string_view line, const Columns& columns, const CodeTable& codes,
                 std::string& out) {
  std::string_view amount_text, from, to;
  int field = 0;
  for (std::size_t start = 0; start <= line.size(); ++field) {
    std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) comma = line.size();
    const std::string_view value = line.substr(start, comma - start);
    if (field == columns.amount) amount_text = value;
    if (field == columns.from) from = value;
    if (field == columns.to) to = value;
    start = comma + 1;
  }
  out.append(line);
  out.push_back(',');
  double amount = 0;
  const auto parsed =
      std::from_chars(amount_text.data(), amount_text.data() + amount_text.size(), amount);
  const int source = codes.Find(from);
  const int target = codes.Find(to);
  if (parsed.ec != std::errc() || source == kUnknown || target == kUnknown) {
    out.push_back('\n');
    return;
  }
  const Currency& t = kCurrencies[target];
  const double value = amount / kCurrencies[source].rate * t.rate;
  const double scale = t.decimals == 0 ? 1.0 : 100.0;
  const double rounded = std::round(value * scale) / scale;
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, t.decimals).ptr;
  out.append(text, end);
  out.push_back('\n');
}

}  // namespace

int main() {
  const CodeTable codes;
  std::string input;
  std::string output;
  std::vector<char> block(kBlock);
  bool header_done = false;
  Columns columns{};
  std::size_t rows = 0;
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), stdin);
    input.append(block.data(), got);
    const bool at_end = got == 0;
    std::size_t start = 0;
    for (;;) {
      std::size_t end = input.find('\n', start);
      if (end == std::string::npos) {
        if (!at_end || start == input.size()) break;
        end = input.size();
      }
      const std::string_view line(input.data() + start, end - start);
      start = std::min(end + 1, input.size());
      if (!header_done) {
        const auto header = Split(line);
        columns = {Column(header, "amount"), Column(header, "from"), Column(header, "to")};
        if (columns.amount == kUnknown || columns.from == kUnknown || columns.to == kUnknown) {
          return 2;
        }
        output.append(line).append(",converted\n");
        header_done = true;
        continue;
      }
      ConvertLine(line, columns, codes, output);
      ++rows;
    }
    input.erase(0, start);
    if (std::fwrite(output.data(), 1, output.size(), stdout) != output.size()) return 1;
    output.clear();
    if (at_end) break;
  }
  std::fprintf(stderr, "%zu rows\n", rows);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
