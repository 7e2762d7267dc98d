#include "serve/ledger_sniff.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "batch/csv_reader.h"
#include "batch/delimiter_choice.h"
#include "serve/json_request.h"

namespace serve {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::size_t kPreviewRows = 20;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The UTF-16 and UTF-32 byte-order marks; UTF-32 LE first, as it begins
// with the UTF-16 LE mark.
std::optional<std::string> WideEncoding(std::string_view head) {
  if (StartsWith(head, std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32LE";
  if (StartsWith(head, std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32BE";
  if (StartsWith(head, "\xFF\xFE")) return "UTF-16LE";
  if (StartsWith(head, "\xFE\xFF")) return "UTF-16BE";
  return std::nullopt;
}

// Valid UTF-8 up to a sequence that the cut at the end may have split.
bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = byte < 0x80           ? 1
                         : (byte >> 5) == 0x6  ? 2
                         : (byte >> 4) == 0xE  ? 3
                         : (byte >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0) return false;
    if (i + length > text.size()) return text.size() - i < 4;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A single-byte export: Cyrillic words are runs of letters from 0xC0 on
// (WINDOWS-1251); Latin text has its accented letters one at a time
// between ASCII ones (WINDOWS-1252; ISO-8859-2 looks the same).
std::string SingleByteEncoding(std::string_view text) {
  std::size_t high = 0, in_runs = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0xC0) continue;
    ++high;
    const bool before = i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0xC0;
    const bool after = i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0xC0;
    if (before || after) ++in_runs;
  }
  return high > 0 && in_runs * 2 > high ? "WINDOWS-1251" : "WINDOWS-1252";
}

std::string ToUtf8(std::string_view text, const std::string& encoding) {
  if (encoding == "UTF-8") return std::string(text);
  iconv_t converter = iconv_open("UTF-8", encoding.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  while (in_left > 0) {
    if (iconv(converter, &in, &in_left, &to, &out_left) == static_cast<std::size_t>(-1)) {
      if (out_left < 4) break;
      // A byte the encoding does not hold: shown as U+FFFD.
      *to++ = '\xEF';
      *to++ = '\xBF';
      *to++ = '\xBD';
      out_left -= 3;
      ++in;
      --in_left;
    }
  }
  iconv_close(converter);
  out.resize(out.size() - out_left);
  return out;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The fields of one line, as the batch run's reader splits them.
std::vector<std::string> Fields(std::string_view line, char delimiter) {
  batch::CsvParser parser(line, delimiter, 1);
  batch::CsvRecord record;
  std::vector<std::string> fields;
  if (!parser.Next(record)) {
    fields.emplace_back(line);
    return fields;
  }
  std::string scratch;
  for (const batch::CsvField& field : record.fields) {
    fields.emplace_back(batch::FieldValue(field, scratch));
  }
  return fields;
}

bool AllFilled(const std::vector<std::string>& fields) {
  return std::none_of(fields.begin(), fields.end(), [](const std::string& field) {
    return field.find_first_not_of(" \t") == std::string::npos;
  });
}

struct NumberStyle {
  std::string decimal = ".", thousands;
};

std::string Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at`, between least and most of them; the position behind
// them, or npos.
std::size_t Digits(std::string_view text, std::size_t at, std::size_t least, std::size_t most) {
  std::size_t end = at;
  while (end < text.size() && end - at < most && IsDigit(text[end])) ++end;
  return end - at >= least ? end : std::string_view::npos;
}

// day.month.year, year-month-day, day/month/year (a time of day may
// follow after a blank, or a T for ISO), or eight digits: as the formats
// of kDateFormats, in that order.
const char* const kDateFormats[] = {"%d.%m.%Y", "%Y-%m-%d", "%d/%m/%Y", "%Y%m%d"};

std::optional<std::size_t> DateKind(std::string_view field) {
  struct Shape {
    std::size_t first_least, first_most, second_least, second_most, third;
    char separator;
    const char* after;  // what may start a time of day
  };
  constexpr Shape kShapes[] = {
      {1, 2, 1, 2, 4, '.', " "}, {4, 4, 2, 2, 2, '-', " T"}, {1, 2, 1, 2, 4, '/', " "}};
  for (std::size_t kind = 0; kind < std::size(kShapes); ++kind) {
    const Shape& shape = kShapes[kind];
    std::size_t at = Digits(field, 0, shape.first_least, shape.first_most);
    if (at == std::string_view::npos || at >= field.size() || field[at] != shape.separator)
      continue;
    at = Digits(field, at + 1, shape.second_least, shape.second_most);
    if (at == std::string_view::npos || at >= field.size() || field[at] != shape.separator)
      continue;
    at = Digits(field, at + 1, shape.third, shape.third);
    if (at == std::string_view::npos) continue;
    if (at == field.size() ||
        std::string_view(shape.after).find(field[at]) != std::string_view::npos) {
      return kind;
    }
  }
  constexpr std::size_t kCompactLength = 8;
  if (field.size() == kCompactLength &&
      Digits(field, 0, kCompactLength, kCompactLength) == kCompactLength) {
    return std::size(kShapes);
  }
  return std::nullopt;
}

// How an amount is written: groups of digits between separators, with an
// optional sign, parentheses or trailing minus around them.
struct AmountShape {
  char decimal = '\0';    // '.' or ',' when the text shows it, else '\0'
  std::string thousands;  // the grouping separator it shows, else empty
};

constexpr std::string_view kSeparators[] = {"\xC2\xA0", "\xE2\x80\xAF", ".", ",", " ", "'"};

std::optional<AmountShape> AmountShapeOf(std::string_view field) {
  if (!field.empty() && (field.front() == '-' || field.front() == '+' || field.front() == '(')) {
    field.remove_prefix(1);
  }
  if (!field.empty() && (field.back() == ')' || field.back() == '-')) field.remove_suffix(1);
  std::vector<std::size_t> groups;  // lengths of the digit groups
  std::vector<std::string_view> separators;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = Digits(field, at, 1, field.size());
    if (end == std::string_view::npos) return std::nullopt;
    groups.push_back(end - at);
    if (end == field.size()) break;
    const std::string_view rest = field.substr(end);
    const auto separator =
        std::find_if(std::begin(kSeparators), std::end(kSeparators),
                     [rest](std::string_view s) { return rest.substr(0, s.size()) == s; });
    if (separator == std::end(kSeparators)) return std::nullopt;
    separators.push_back(*separator);
    at = end + separator->size();
  }
  AmountShape shape;
  if (separators.empty()) return shape;
  // Groups of three behind a first group of one to three digits.
  auto grouped = [&groups](std::size_t count) {
    if (groups[0] > 3) return false;
    for (std::size_t i = 1; i < count; ++i) {
      if (groups[i] != 3) return false;
    }
    return true;
  };
  const std::string_view last = separators.back();
  const bool same = std::all_of(separators.begin(), separators.end(),
                                [last](std::string_view s) { return s == last; });
  if (same && separators.size() > 1) {
    if (!grouped(groups.size())) return std::nullopt;
    shape.thousands = std::string(last);  // a whole amount, grouped
    return shape;
  }
  if (last != "." && last != ",")
    return same && grouped(groups.size()) ? std::optional(shape) : std::nullopt;
  if (separators.size() == 1) {
    // "1,234" or "1.234" could be either; other lengths are decimals.
    if (groups[1] == 3 && groups[0] <= 3) return shape;
    shape.decimal = last[0];
    return shape;
  }
  const std::string_view group = separators.front();
  for (std::size_t i = 0; i + 1 < separators.size(); ++i) {
    if (separators[i] != group) return std::nullopt;
  }
  if (group == last || !grouped(groups.size() - 1)) return std::nullopt;
  shape.decimal = last[0];
  shape.thousands = std::string(group);
  return shape;
}

bool IsCurrencyLike(const std::string& field) {
  return field.size() == 3 && std::all_of(field.begin(), field.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

// The first records after the header whose first field reads as a total.
bool IsTotalsWord(std::string field) {
  std::transform(field.begin(), field.end(), field.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Cyrillic is not lowered by tolower: both forms are listed.
  static const char* const kWords[] = {"total",  "sum",    "gesamt", "summe", "ukupno",
                                       "zbroj",  "suma",   "общо",   "Общо",  "ОБЩО",
                                       "всичко", "Всичко", "ВСИЧКО", "итого", "Итого"};
  return std::any_of(std::begin(kWords), std::end(kWords),
                     [&field](const char* word) { return field.rfind(word, 0) == 0; });
}

}  // namespace

bool IsKnownEncoding(const std::string& name) {
  iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(converter);
  return true;
}

std::string DetectLedger(std::string_view head, std::string_view tail,
                         const DetectChoices& choices) {
  Json result;
  result["refused"] = nullptr;
  if (std::optional<std::string> wide = WideEncoding(head)) {
    result["encoding"] = *wide;
    result["refused"] = "the file is " + *wide +
                        "; save it as UTF-8 (or convert it, e.g. iconv -f " + *wide +
                        " -t UTF-8) and choose it again";
    return JsonText(result);
  }
  const bool bom = StartsWith(head, kUtf8Bom);
  const std::string_view body = bom ? head.substr(kUtf8Bom.size()) : head;
  const std::string encoding = choices.encoding      ? *choices.encoding
                               : bom || IsUtf8(body) ? "UTF-8"
                                                     : SingleByteEncoding(body);
  result["encoding"] = encoding;
  result["bom"] = bom;
  const std::string text = ToUtf8(body, encoding);

  std::vector<std::string_view> lines = Lines(text);
  // The last line may be cut; it is kept when the head is the whole file.
  if (!tail.empty() && lines.size() > 1) lines.pop_back();
  const char delimiter = choices.delimiter.value_or(batch::ChooseDelimiter(lines));
  result["delimiter"] = std::string(1, delimiter);

  // The header: the first line with the common field count and every field
  // filled; lines above it are a report's title.
  std::size_t header_at = 0;
  std::size_t width = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    const std::vector<std::string> fields = Fields(lines[i], delimiter);
    if (fields.size() >= 2 && AllFilled(fields)) {
      header_at = i;
      width = fields.size();
      break;
    }
  }
  const std::vector<std::string> header =
      lines.empty() ? std::vector<std::string>{} : Fields(lines[header_at], delimiter);
  result["skip_rows"] = header_at;
  result["header"] = header;

  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = header_at + 1; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    std::vector<std::string> fields = Fields(lines[i], delimiter);
    for (std::string& field : fields) field = Trimmed(field);
    rows.push_back(std::move(fields));
  }

  // Totals rows at the end, read from the tail when the head does not reach it.
  std::vector<std::vector<std::string>> last_rows = rows;
  if (!tail.empty()) {
    last_rows.clear();
    const std::string tail_text = ToUtf8(tail, encoding);
    std::vector<std::string_view> tail_lines = Lines(tail_text);
    if (!tail_lines.empty()) tail_lines.erase(tail_lines.begin());  // cut by the slice
    for (std::string_view line : tail_lines) {
      if (!line.empty()) last_rows.push_back(Fields(line, delimiter));
    }
  }
  std::size_t footer = 0;
  for (auto it = last_rows.rbegin(); it != last_rows.rend() && !it->empty(); ++it) {
    if (!IsTotalsWord(Trimmed((*it)[0])) && !(it->size() > 1 && IsTotalsWord(Trimmed((*it)[1])))) {
      break;
    }
    ++footer;
  }
  result["skip_footer"] = footer;
  const std::size_t counted =
      tail.empty() ? rows.size() - std::min(footer, rows.size()) : rows.size();

  // Per column: how many values look like amounts, codes, dates.
  std::vector<std::size_t> amounts(width), codes(width), dates(width);
  std::size_t comma = 0, dot = 0;
  std::array<std::size_t, std::size(kDateFormats)> date_kinds{};
  std::string thousands;
  for (std::size_t r = 0; r < counted; ++r) {
    for (std::size_t c = 0; c < rows[r].size() && c < width; ++c) {
      const std::string& field = rows[r][c];
      if (std::optional<std::size_t> kind = DateKind(field)) {
        ++dates[c];
        ++date_kinds[*kind];
        continue;
      }
      if (IsCurrencyLike(field)) ++codes[c];
      const std::optional<AmountShape> amount_shape = AmountShapeOf(field);
      if (!amount_shape) continue;
      ++amounts[c];
      if (amount_shape->decimal == ',') ++comma;
      if (amount_shape->decimal == '.') ++dot;
      if (thousands.empty()) thousands = amount_shape->thousands;
    }
  }
  const bool decimal_comma = comma > dot;
  result["decimal"] = decimal_comma ? "," : ".";
  if (thousands == result["decimal"].get<std::string>()) thousands.clear();
  result["thousands"] = thousands;
  const std::size_t date_kind = static_cast<std::size_t>(
      std::max_element(date_kinds.begin(), date_kinds.end()) - date_kinds.begin());
  result["date_format"] = date_kinds[date_kind] == 0 ? "%Y%m%d" : kDateFormats[date_kind];

  Json columns = Json::object();
  auto best = [&](const std::vector<std::size_t>& counts) -> std::optional<std::size_t> {
    if (counts.empty()) return std::nullopt;
    const auto it = std::max_element(counts.begin(), counts.end());
    if (*it == 0) return std::nullopt;
    return static_cast<std::size_t>(it - counts.begin());
  };
  if (auto c = best(codes); c && *c < header.size()) columns["from"] = header[*c];
  if (auto c = best(dates); c && *c < header.size()) columns["date"] = header[*c];
  // The amount: the numeric column most often filled, rightmost on a tie
  // (ledgers write the amount behind its description and number).
  std::optional<std::size_t> amount;
  for (std::size_t c = 0; c < width; ++c) {
    if (amounts[c] > 0 && dates[c] == 0 && (!amount || amounts[c] >= amounts[*amount])) amount = c;
  }
  if (amount && *amount < header.size()) columns["amount"] = header[*amount];
  result["columns"] = columns;

  if (rows.size() > kPreviewRows) rows.resize(kPreviewRows);
  result["rows"] = rows;
  return JsonText(result);
}

}  // namespace serve
