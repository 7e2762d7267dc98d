#include "steerfile/toml_source.h"

#include <toml++/toml.h>

#include <algorithm>
#include <set>

#include "rdmirva/file_records.h"
#include "rdmirva/reader.h"
#include "steerfile/byte_text.h"
#include "steerfile/calendar_date.h"
#include "steerfile/rate_text.h"

namespace steerfile {
namespace {

// What the reader takes of a field: the characters of a code field
// without the terminator the result block adds, the first character of a
// two-character code field.
constexpr std::size_t kCodeLength = sizeof(tMVEBKuTa::Iso_Code) - 1;
constexpr std::size_t kOneCharacter = sizeof(tMVEBKuTa::Anzahl_NKS);
constexpr std::size_t kVersionLength = sizeof(tpdfHeader::Version);
constexpr std::size_t kSeparatorLength = sizeof(split);
// The largest value Digit accepts; 10 would already need two characters.
constexpr int kMaxDecimalPlaces = 9;
// The project entries that fit the reader's buffer behind the rate table.
constexpr std::size_t kMaxProjects = (kReadBufferSize - kProjsOffset) / sizeof(tpdfProj);

constexpr char kDefaultPrefix[] = "MIRVA-DAT ";
constexpr char kDefaultSeparator[] = ";;";

// toml++ counts source lines from 1.
int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

bool IsCapitalLetter(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetterOrDigit(char c) {
  return IsCapitalLetter(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The builder writes blanks (padding), digits and signs (counts, rates,
// dates) and letters (flags) itself; none of them may separate.
bool MaySeparate(char c) {
  // For example ';' may separate, while '-' may not, as it could be read as the sign of a number.
  return IsPrintableAscii(c) && c != ' ' && !IsLetterOrDigit(c) && c != '+' && c != '-';
}

// The keys of one table of the source, read one by one; every fault is
// noted and a fallback returned, so that one run reports them all.
class TableReader {
 public:
  TableReader(const toml::table& table, std::string what, std::vector<SourceError>& errors)
      : table_(table), what_(std::move(what)), errors_(errors) {}

  int line() const { return LineOf(table_); }
  // The line of a key, or of the table when the key is absent.
  int line(std::string_view key) const {
    // Asks the table directly instead of through Find, so that asking for a line does not mark the
    // key as known.
    const toml::node* node = table_.get(key);
    return node != nullptr ? LineOf(*node) : line();
  }
  // Until this is called the set is empty and Text lets every printable character through.
  // ReadRecord depends on that: the separator is itself read with Text and would otherwise be
  // refused for holding its own characters.
  void set_separators(std::string separators) { separators_ = std::move(separators); }

  void Fail(int line, std::string message) { errors_.push_back({line, std::move(message)}); }

  // A text of at most `max` printable characters (exactly `max` when
  // `exact`), without separator characters.
  std::string Text(std::string_view key, std::size_t max,
                   const std::optional<std::string>& fallback, bool exact = false) {
    const toml::node* node = Find(key);
    if (node == nullptr) {
      // A fallback of nullopt is what makes a key required; with any other fallback, even an empty
      // one, absence is no fault.
      if (!fallback) Fail(line(), Missing(key));
      return fallback.value_or("");
    }
    const toml::value<std::string>* value = node->as_string();
    if (value == nullptr) {
      Fail(LineOf(*node), std::string(key) + " must be a string");
      return fallback.value_or("");
    }
    const std::string& text = value->get();
    // The characters are checked before the length, and the first bad one ends the check, so a
    // value gets at most one fault here. Once the loop is through, the text is plain ASCII and its
    // size in bytes is its number of characters.
    for (char c : text) {
      if (!IsPrintableAscii(c)) {
        Fail(LineOf(*node), std::string(key) + " " + Quoted(text) +
                                " holds a character that is not printable ASCII");
        return text;
      }
      if (separators_.find(c) != std::string::npos) {
        Fail(LineOf(*node), std::string(key) + " " + Quoted(text) +
                                " holds the separator character " + QuotedChar(c));
        return text;
      }
    }
    // With exact set, a text that is too long is reported here as well, not by the branch below.
    if (exact && text.size() != max) {
      Fail(LineOf(*node),
           std::string(key) + " " + Quoted(text) + " must have exactly " + Characters(max));
    } else if (text.size() > max) {
      Fail(LineOf(*node),
           std::string(key) + " " + Quoted(text) + " is longer than " + Characters(max));
    }
    return text;
  }

  // Three capital letters.
  std::string Code(std::string_view key, const std::optional<std::string>& fallback) {
    const std::string code = Text(key, kCodeLength, fallback);
    const toml::node* node = Find(key);
    // Leaves out what Text has already reported: a missing key, a value that is no string, a text
    // that is too long. "EU" fails on its length and "Eur" on its letters, while "EURO" was
    // refused by Text. An empty text passes.
    if (node != nullptr && node->is_string() && !code.empty() && code.size() <= kCodeLength &&
        (code.size() != kCodeLength || !std::all_of(code.begin(), code.end(), IsCapitalLetter))) {
      Fail(LineOf(*node), std::string(key) + " " + Quoted(code) + " is not three capital letters");
    }
    return code;
  }

  // A TOML local date as eight digits.
  std::string Date(std::string_view key) {
    const toml::node* node = Find(key);
    if (node == nullptr) {
      Fail(line(), Missing(key));
      return {};
    }
    // Only a plain local date matches; a TOML date-time is a node of another type and is refused.
    const toml::value<toml::date>* value = node->as_date();
    if (value == nullptr) {
      Fail(LineOf(*node), std::string(key) + " must be a TOML date such as 1999-01-01");
      return {};
    }
    const toml::date& date = value->get();
    const std::string text = DateText(date.year, date.month, date.day);
    // The text is returned even when this check fails; the noted fault already keeps the model
    // from being handed out.
    if (!IsCalendarDate(text)) {
      Fail(LineOf(*node), std::string(key) + " " + text + " is not a calendar date");
    }
    return text;
  }

  // true is 'J', false 'N'; absent is false.
  char Flag(std::string_view key) {
    const toml::node* node = Find(key);
    if (node == nullptr) return 'N';
    const toml::value<bool>* value = node->as_boolean();
    if (value == nullptr) {
      Fail(LineOf(*node), std::string(key) + " must be true or false");
      return 'N';
    }
    return value->get() ? 'J' : 'N';
  }

  // One decimal digit.
  std::string Digit(std::string_view key) {
    const toml::node* node = Find(key);
    if (node == nullptr) {
      Fail(line(), Missing(key));
      return {};
    }
    const toml::value<int64_t>* value = node->as_integer();
    // A float such as 2.0 is no integer node and is refused too. The range is checked on the
    // 64-bit value, before it becomes text.
    if (value == nullptr || value->get() < 0 || value->get() > kMaxDecimalPlaces) {
      Fail(LineOf(*node), std::string(key) + " must be a whole number from 0 to " +
                              std::to_string(kMaxDecimalPlaces));
      return {};
    }
    return std::to_string(value->get());
  }

  // A rate as the file's rate text.
  std::string Rate(std::string_view key) {
    const toml::node* node = Find(key);
    if (node == nullptr) {
      Fail(line(), Missing(key));
      return {};
    }
    // The rate has to be a string so that its digits arrive as written; a TOML float would already
    // have been turned into a binary double.
    const toml::value<std::string>* value = node->as_string();
    if (value == nullptr) {
      Fail(LineOf(*node),
           std::string(key) + " must be a string of decimal text such as \"1.95583\"");
      return {};
    }
    std::string why;
    const std::optional<std::string> kurs = KursFromDecimal(value->get(), why);
    if (!kurs) {
      Fail(LineOf(*node), std::string(key) + " " + Quoted(value->get()) + " " + why);
      return {};
    }
    // The figures are counted on the converted text, not on the source's spelling.
    if (SignificantFigures(*kurs) > kMaxSignificantFigures) {
      Fail(LineOf(*node), std::string(key) + " " + Quoted(value->get()) + " has " +
                              std::to_string(SignificantFigures(*kurs)) +
                              " significant figures, more than " +
                              std::to_string(kMaxSignificantFigures));
    }
    return *kurs;
  }

  // The tables of an array of tables; none when the key is absent.
  std::vector<const toml::table*> Tables(std::string_view key) {
    std::vector<const toml::table*> tables;
    const toml::node* node = Find(key);
    if (node == nullptr) return tables;
    const toml::array* array = node->as_array();
    // toml++ does not count an empty array as an array of tables, so `rate = []` is refused,
    // whereas leaving the key out is fine.
    if (array == nullptr || !array->is_array_of_tables()) {
      Fail(LineOf(*node), std::string(key) + " must be an array of tables: [[...]]");
      return tables;
    }
    // The check above makes as_table non-null for each element. The pointers lead into the parsed
    // tree and are valid only as long as it lives.
    for (const toml::node& element : *array) tables.push_back(element.as_table());
    return tables;
  }

  // Call this after the last lookup. A key is known once Find has been asked for it, so a key
  // looked up later would be reported as unknown.
  void RejectUnknownKeys() {
    for (const auto& [key, node] : table_) {
      if (known_.count(std::string(key.str())) == 0) {
        Fail(static_cast<int>(key.source().begin.line),
             "unknown key " + Quoted(key.str()) + " in " + what_);
      }
    }
  }

 private:
  // Notes the key as known whether or not the table holds it.
  const toml::node* Find(std::string_view key) {
    known_.emplace(key);
    return table_.get(key);
  }
  std::string Named(std::string_view key) const { return std::string(key); }
  std::string Missing(std::string_view key) const {
    return "missing key " + Quoted(key) + " in " + what_;
  }
  static std::string Characters(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " character" : " characters");
  }

  // Both references are borrowed: the parsed tree and the error list must outlive the reader.
  const toml::table& table_;
  std::string what_;
  std::vector<SourceError>& errors_;
  std::string separators_;
  std::set<std::string, std::less<>> known_;
};

// Iso_Code, Kurs, Beitritts_Datum and Anzahl_NKS are required; the other texts default to empty.
// The source key Kurs fills the field Kurs_s4p7.
Rate ReadRate(TableReader& in) {
  Rate rate;
  rate.Iso_Code = in.Code("Iso_Code", std::nullopt);
  rate.Kurs_s4p7 = in.Rate("Kurs");
  rate.Whgs_Nr = in.Text("Whgs_Nr", kCodeLength, "");
  rate.Land_Schl = in.Text("Land_Schl", kCodeLength, "");
  rate.Beitritts_Datum = in.Date("Beitritts_Datum");
  rate.Anzahl_NKS = in.Digit("Anzahl_NKS");
  rate.Reserve = in.Text("Reserve", sizeof(tpdfKuTa::Reserve), "");
  in.RejectUnknownKeys();
  return rate;
}

// Anwendung and the three dates are required; an absent flag becomes 'N' and any other absent text
// is empty.
Project ReadProject(TableReader& in) {
  Project project;
  project.Anwendung = in.Text("Anwendung", sizeof(tpdfProj::Anwendung), std::nullopt);
  project.T_P_Mode = in.Text("T_P_Mode", kOneCharacter, "");
  project.Pref_Test = in.Text("Pref_Test", sizeof(tpdfProj::Pref_Test), "");
  project.Pref_Prod = in.Text("Pref_Prod", sizeof(tpdfProj::Pref_Prod), "");
  project.DB2_SubSys = in.Text("DB2_SubSys", sizeof(tpdfProj::DB2_SubSys), "");
  project.Land_W = in.Flag("Land_W");
  project.EURO = in.Flag("EURO");
  project.ISIN = in.Flag("ISIN");
  project.Geb_Euro = in.Flag("Geb_Euro");
  project.HZK_Euro = in.Flag("HZK_Euro");
  project.Betr_Gr_Euro = in.Flag("Betr_Gr_Euro");
  project.StichTag_Dual = in.Date("StichTag_Dual");
  project.StichTag_Euro = in.Date("StichTag_Euro");
  project.StichTag_Geb_Euro = in.Date("StichTag_Geb_Euro");
  project.Reserve = in.Text("Reserve", sizeof(tpdfProj::Reserve), "");
  in.RejectUnknownKeys();
  return project;
}

std::string ReadSeparator(TableReader& in) {
  const std::string separator = in.Text("separator", kSeparatorLength, kDefaultSeparator, true);
  for (char c : separator) {
    if (!MaySeparate(c)) {
      in.Fail(in.line("separator"),
              "separator " + Quoted(separator) + " holds " + QuotedChar(c) +
                  ": a separator is punctuation, neither blank, letter, digit, "
                  "'+' nor '-'");
      // Going on with the default keeps one bad separator from causing more faults: with "a;" in
      // force, each later text holding an 'a' would be refused too.
      return kDefaultSeparator;
    }
  }
  return separator;
}

void ReadRecord(const toml::table& table, Source& source, std::vector<SourceError>& errors) {
  // Records are numbered from 1 but their entries from 0, so the first rate of the second record
  // is "rate 0 of record 2".
  const int number = static_cast<int>(source.records.size()) + 1;
  TableReader in(table, "record " + std::to_string(number), errors);
  Record record;
  record.separator = ReadSeparator(in);
  in.set_separators(record.separator);
  record.Version = in.Text("Version", kVersionLength, std::nullopt, true);
  record.Iso_Code_Euro = in.Code("Iso_Code_Euro", "EUR");
  record.Iso_Code_Bw = in.Code("Iso_Code_Bw", "");
  record.Kurs_Notierung = in.Text("Kurs_Notierung", kOneCharacter, "");
  record.CpuKz = in.Text("CpuKz", kOneCharacter, "");
  record.fLast = in.Text("fLast", sizeof(tpdfHeader::fLast), "");
  record.Reserve = in.Text("Reserve", sizeof(tpdfFile::Reserve), "");

  std::vector<int> rate_lines, project_lines;
  const std::vector<const toml::table*> rates = in.Tables("rate");
  for (std::size_t k = 0; k < rates.size(); ++k) {
    TableReader entry(*rates[k],
                      "rate " + std::to_string(k) + " of record " + std::to_string(number), errors);
    entry.set_separators(record.separator);
    // Equality reports the excess once, at the first entry too many, while the loop goes on to
    // check the remaining entries.
    if (k == kKursTabEntries) {
      entry.Fail(entry.line(), "record " + std::to_string(number) + " has more than " +
                                   std::to_string(kKursTabEntries) +
                                   " rates, the entries of the rate table");
    }
    record.rates.push_back(ReadRate(entry));
    rate_lines.push_back(entry.line());
  }
  const std::vector<const toml::table*> projects = in.Tables("project");
  if (projects.empty()) {
    in.Fail(in.line(), "record " + std::to_string(number) +
                           " has no [[record.project]]: a record holds at least one project");
  }
  for (std::size_t j = 0; j < projects.size(); ++j) {
    TableReader entry(*projects[j],
                      "project " + std::to_string(j) + " of record " + std::to_string(number),
                      errors);
    entry.set_separators(record.separator);
    if (j == kMaxProjects) {
      entry.Fail(entry.line(), "record " + std::to_string(number) + " has more than " +
                                   std::to_string(kMaxProjects) +
                                   " projects, the most the reader's buffer holds");
    }
    record.projects.push_back(ReadProject(entry));
    project_lines.push_back(entry.line());
  }
  in.RejectUnknownKeys();

  // The record and its three line lists are appended together, so one index finds the same record
  // in all of them.
  source.records.push_back(std::move(record));
  source.lines.records.push_back(in.line());
  source.lines.rates.push_back(std::move(rate_lines));
  source.lines.projects.push_back(std::move(project_lines));
}

}  // namespace

std::optional<Source> ReadTomlSource(std::string_view text, std::string_view name,
                                     std::vector<SourceError>& errors) {
  toml::table root;
  try {
    root = toml::parse(text, name);
  } catch (const toml::parse_error& error) {
    // A syntax error leaves no tree to check, so it is the only fault this run adds.
    errors.push_back(
        {static_cast<int>(error.source().begin.line), std::string(error.description())});
    return std::nullopt;
  }
  // The caller's list may already hold errors; only those added from here on decide the result and
  // get sorted.
  const std::size_t errors_before = errors.size();
  Source source;
  TableReader in(root, "the source", errors);
  // No separators are set on this reader, so the prefix may hold characters that a record uses as
  // its separator.
  source.prefix = in.Text("prefix", kFilePrefixLength, kDefaultPrefix);
  const std::vector<const toml::table*> records = in.Tables("record");
  if (records.empty()) in.Fail(1, "no [[record]]: a steering-data file holds at least one record");
  for (const toml::table* record : records) ReadRecord(*record, source, errors);
  in.RejectUnknownKeys();
  if (errors.size() == errors_before) return source;
  // Faults were noted in the order the keys are read, not in which they stand in the source. The
  // stable sort keeps that reading order for faults on the same line.
  std::stable_sort(errors.begin() + static_cast<std::ptrdiff_t>(errors_before), errors.end(),
                   [](const SourceError& a, const SourceError& b) { return a.line < b.line; });
  return std::nullopt;
}

// Checks nothing itself and leaves source.lines aside.
std::string BuildSteeringFile(const Source& source) {
  return Serialize(source.records, source.prefix);
}

}  // namespace steerfile
