#include "batch/delimiter_choice.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace batch {
namespace {

// How often c stands outside quotes in the line (up to a line feed).
std::size_t Occurrences(std::string_view line, char c) {
  std::size_t count = 0;
  bool quoted = false;
  for (const char x : line) {
    if (x == '\n') break;
    if (x == '"') quoted = !quoted;
    if (!quoted && x == c) ++count;
  }
  return count;
}

}  // namespace

char ChooseDelimiter(std::span<const std::string_view> lines, char decimal,
                     std::string_view thousands) {
  char best = decimal == ',' ? ';' : ',';
  std::size_t best_score = 0;
  std::size_t best_occurrences = 0;
  std::vector<std::size_t> fields;
  for (const char c : kDelimiterCandidates) {
    if (c == decimal || thousands == std::string_view(&c, 1)) continue;
    fields.clear();
    std::size_t occurrences = 0;
    for (const std::string_view line : lines) {
      if (line.empty()) continue;
      const std::size_t n = Occurrences(line, c);
      fields.push_back(n + 1);
      occurrences += n;
    }
    // Each line of two or more fields scores the lines that share its count.
    std::size_t score = 0;
    for (const std::size_t count : fields) {
      if (count >= 2)
        score += static_cast<std::size_t>(std::count(fields.begin(), fields.end(), count));
    }
    if (score > best_score ||
        (score == best_score && score > 0 && occurrences > best_occurrences)) {
      best = c;
      best_score = score;
      best_occurrences = occurrences;
    }
  }
  return best;
}

}  // namespace batch
