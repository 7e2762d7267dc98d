/*
 * Prints a steering-data file field by field, setting the stored bytes beside what the reader
 * makes of them. ShowSteeringFile walks the records and runs one RecordShow on each; that object
 * builds the record's image once, and its methods take both the raw and the translated form of a
 * structure from it. Run fixes the order of header, own fields, rates and projects, and stops
 * early when the record is too short to go on. Damage found on the way becomes a line of the
 * listing, not an error.
 */
#include "steerfile/show.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "rdmirva/file_records.h"
#include "rdmirva/reader.h"
#include "steerfile/byte_text.h"
#include "steerfile/field_table.h"
#include "steerfile/rate_text.h"
#include "steerfile/record_image.h"
#include "steerfile/text_table.h"

namespace steerfile {
namespace {

constexpr std::size_t kHeaderSize = sizeof(tpdfHeader);
// Eight blanks and the literal's own NUL. IsBlankApplication uses both: the blanks for the field,
// the NUL for the byte behind it.
constexpr char kBlankApplication[sizeof(tpdfProj::Anwendung) + 1] = "        ";
constexpr std::size_t kNameColumn = 20;
constexpr std::size_t kRawColumn = 22;

// The view takes the whole array, NULs included, because the field's width and not a terminator
// sets its length. It points into the field and must not outlive it.
template <std::size_t N>
std::string_view Bytes(const char (&field)[N]) {
  return {field, N};
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// "    name    "raw"    -> taken"
void FieldLine(std::ostream& out, std::string_view indent, std::string_view name,
               std::string_view raw, const std::string& taken = {}) {
  out << indent << Padded(std::string(name), kNameColumn);
  // An empty taken text means there is no reader's value to show, so the arrow is left out.
  if (taken.empty()) {
    out << Quoted(raw) << '\n';
  } else {
    out << Padded(Quoted(raw), kRawColumn - 1) << " -> " << taken << '\n';
  }
}

// The set is cut at its first NUL, so an s1 that starts with NUL leaves it empty, and carriage
// return and line feed drop out too.
std::string SeparatorList(const std::string& separators) {
  if (separators.empty()) return "none: nothing is translated";
  std::string out;
  for (char c : separators) {
    if (!out.empty()) out += ", ";
    out += QuotedChar(c);
  }
  return "separator characters " + out;
}

// Converts the sign and digits, then looks at the byte behind them. "+00019558300" followed by NUL
// gives 1.95583; followed by ';' it gives the same value with a note that the text is not ended.
std::string RateValue(const taDez4p7& kurs) {
  char text[kKursTextLength];
  std::memcpy(text, &kurs, sizeof text);
  const std::optional<std::string> value = DecimalFromKurs({text, sizeof text});
  if (!value) return "not a rate text";
  const bool ended = kurs.ONull[0] == '\0';
  return *value + (ended ? "" : " (not ended: " + Quoted(Bytes(kurs.ONull)) + " follows)");
}

// Blanks alone are not enough: the byte behind them must have become NUL in the translation. Eight
// blanks with an 'X' in s1 do not match unless 'X' is a separator.
bool IsBlankApplication(const tpdfProj& taken) {
  return std::memcmp(taken.Anwendung, kBlankApplication, sizeof taken.Anwendung) == 0 &&
         taken.s1[0] == kBlankApplication[sizeof taken.Anwendung];
}

// Keeps references to the span and the stream, so both must outlive it; the image is its own copy
// of the record.
class RecordShow {
 public:
  RecordShow(std::string_view file, const RecordSpan& span, std::ostream& out)
      : span_(span), image_(ImageOf(file, span)), out_(out) {}

  void Run() {
    out_ << "record " << span_.number << " at offset " << span_.offset << ", " << span_.present
         << " bytes";
    if (span_.number == 1) out_ << ", the one TARVINEL reads";
    out_ << '\n';
    ShowHeader();
    if (span_.recLEN < static_cast<int32>(kHeaderSize)) {
      out_ << "  recLEN below the header size: the reader's walk stops here\n";
      return;
    }
    // A width of 0 asks only whether the record reaches the start of the table; ShowRates deals
    // with a table that breaks off later.
    if (!image_.Present(offsetof(tpdfFile, KursTab), 0)) {
      out_ << "  the record ends before its rate table\n";
      return;
    }
    ShowOwnFields();
    ShowRates();
    ShowProjects();
  }

 private:
  void ShowHeader() {
    const tpdfHeader raw = image_.Raw<tpdfHeader>(0);
    FieldLine(out_, "  ", "recLEN", Bytes(raw.recLEN), std::to_string(span_.recLEN));
    FieldLine(out_, "  ", "s1", Bytes(raw.s1), SeparatorList(image_.separators));
    FieldLine(out_, "  ", "Version", Bytes(raw.Version));
    FieldLine(out_, "  ", "nProjs", Bytes(raw.nProjs), std::to_string(image_.nProjs));
    FieldLine(out_, "  ", "fLast", Bytes(raw.fLast), "not interpreted");
  }

  void ShowOwnFields() {
    const tpdfFile raw = image_.Raw<tpdfFile>(0);
    // Same bytes as raw, but after translation: a separator character inside a field shows as
    // itself in the raw column and as NUL in the taken one.
    const tpdfFile taken = image_.Translated<tpdfFile>(0);
    constexpr std::size_t kCode = sizeof(tMVEBKuTa::Iso_Code) - 1;
    FieldLine(out_, "  ", "Iso_Code_Euro", Bytes(raw.Iso_Code_Euro),
              Quoted({taken.Iso_Code_Euro, kCode}));
    FieldLine(out_, "  ", "Iso_Code_Bw", Bytes(raw.Iso_Code_Bw),
              Quoted({taken.Iso_Code_Bw, kCode}));
    FieldLine(out_, "  ", "Kurs_Notierung", Bytes(raw.Kurs_Notierung),
              QuotedChar(taken.Kurs_Notierung[0]));
    FieldLine(out_, "  ", "CpuKz", Bytes(raw.CpuKz), QuotedChar(taken.CpuKz[0]));
    FieldLine(out_, "  ", "Reserve", Bytes(raw.Reserve), "not interpreted");
    const int32 count = image_.nKursTab;
    std::string taken_count = std::to_string(count);
    // A stored count of 60 prints as "60, capped at 50".
    if (count > kKursTabEntries) taken_count += ", capped at " + std::to_string(kKursTabEntries);
    FieldLine(out_, "  ", "Ind_letzter_Eintr", Bytes(raw.Ind_letzter_Eintr), taken_count);
  }

  void ShowRates() {
    // A negative count becomes 0 and one above the table size becomes that size, so the loop below
    // cannot leave the table.
    const int32 count = std::clamp<int32>(image_.nKursTab, 0, kKursTabEntries);
    if (count == 0) {
      out_ << "  rate table: no entry is read\n";
      return;
    }
    out_ << "  rate table: entries 0 to " << count - 1 << " are read";
    // With a count of 3 the line says that entries 0 to 2 are read and 3 to 49 are not.
    if (count < kKursTabEntries) out_ << ", " << count << " to " << kKursTabEntries - 1 << " not";
    out_ << '\n';
    std::vector<TableRow> rows = {
        {"k", "Iso_Code", "Kurs", "rate", "Whgs_Nr", "Land_Schl", "Beitritts_Datum", "Anzahl_NKS"}};
    constexpr std::size_t kCode = sizeof(tMVEBKuTa::Iso_Code) - 1;
    for (int k = 0; k < count; ++k) {
      const std::size_t base = RateOffset(static_cast<std::size_t>(k));
      // Offsets rise with k, so once an entry is not wholly present no later one is; a single
      // short row marks the place.
      if (!image_.Present(base, sizeof(tpdfKuTa))) {
        rows.push_back({std::to_string(k), "not in the file"});
        break;
      }
      // The entry as the reader copies it into the result block.
      const tpdfKuTa taken = image_.Translated<tpdfKuTa>(base);
      taDez4p7 kurs;
      // The entry stores what follows the rate in s2, while RateValue looks for it in ONull.
      // Joining the two lets it see whether the separator turned into the terminator.
      std::memcpy(&kurs, taken.Kurs_s4p7, sizeof taken.Kurs_s4p7);
      std::memcpy(kurs.ONull, taken.s2, sizeof kurs.ONull);
      rows.push_back({std::to_string(k), Quoted({taken.Iso_Code, kCode}),
                      Quoted(Bytes(taken.Kurs_s4p7)), RateValue(kurs),
                      Quoted({taken.Whgs_Nr, kCode}), Quoted({taken.Land_Schl, kCode}),
                      Quoted(Bytes(taken.Beitritts_Datum)), QuotedChar(taken.Anzahl_NKS[0])});
    }
    WriteTable(out_, "    ", rows);
  }

  void ShowProjects() {
    const std::size_t present = ProjectsPresent(image_);
    // The smaller of the entries nProjs claims and those wholly present. A negative nProjs is
    // raised to 0 before the cast, which would otherwise make it huge.
    const std::size_t listed =
        std::min(present, static_cast<std::size_t>(std::max<int32>(image_.nProjs, 0)));
    bool blank_found = false;
    for (std::size_t j = 0; j < listed; ++j) {
      const std::size_t base = ProjectOffset(j);
      const tpdfProj raw = image_.Raw<tpdfProj>(base);
      const tpdfProj taken = image_.Translated<tpdfProj>(base);
      // The whole entry has to lie within the bytes read; one that straddles the end of the buffer
      // is marked as not read.
      const bool searched = base + sizeof(tpdfProj) <= image_.read;
      out_ << "  project " << j << " at offset " << span_.offset + base;
      if (!searched) {
        out_ << ", behind the reader's " << kReadBufferSize << "-byte buffer: not read";
      } else if (span_.number == 1 && !blank_found && IsBlankApplication(taken)) {
        blank_found = true;
        out_ << ", the one TARVINEL takes (eight blanks)";
      }
      out_ << '\n';
      ShowProject(raw, taken);
    }
    // With nProjs 5 and three whole entries present this prints "projects 3 to 4".
    if (listed < static_cast<std::size_t>(std::max<int32>(image_.nProjs, 0))) {
      out_ << "  projects " << listed << " to " << image_.nProjs - 1 << " are not in the record\n";
    }
    // Measured from the listed entries, so whole entries beyond nProjs count among the trailing
    // bytes.
    const std::size_t fields_end = ProjectOffset(listed);
    if (span_.present > fields_end) {
      out_ << "  " << span_.present - fields_end << " bytes behind the project entries, not read\n";
    }
    if (span_.number == 1 && !blank_found) {
      out_ << "  no project of eight blanks: TARVINEL fails with 443\n";
    }
  }

  void ShowProject(const tpdfProj& raw, const tpdfProj& taken) {
    constexpr std::string_view kIndent = "    ";
    // Adds the byte behind the field to the quoted text, which shows whether the text ends there
    // or runs on into the separator.
    auto with_end = [](const char* text, std::size_t width, char end) {
      std::string bytes(text, width);
      bytes += end;
      return Quoted(bytes);
    };
    FieldLine(out_, kIndent, "Anwendung", Bytes(raw.Anwendung),
              with_end(taken.Anwendung, sizeof taken.Anwendung, taken.s1[0]));
    FieldLine(out_, kIndent, "T_P_Mode", Bytes(raw.T_P_Mode), QuotedChar(taken.T_P_Mode[0]));
    FieldLine(out_, kIndent, "Pref_Test", Bytes(raw.Pref_Test), Quoted(Bytes(taken.Pref_Test)));
    FieldLine(out_, kIndent, "Pref_Prod", Bytes(raw.Pref_Prod), Quoted(Bytes(taken.Pref_Prod)));
    FieldLine(out_, kIndent, "DB2_SubSys", Bytes(raw.DB2_SubSys),
              with_end(taken.DB2_SubSys, sizeof taken.DB2_SubSys, taken.s5[0]));
    out_ << kIndent << "Land_W " << QuotedChar(taken.Land_W[0]) << "  EURO "
         << QuotedChar(taken.EURO[0]) << "  ISIN " << QuotedChar(taken.ISIN[0]) << "  Geb_Euro "
         << QuotedChar(taken.Geb_Euro[0]) << "  HZK_Euro " << QuotedChar(taken.HZK_Euro[0])
         << "  Betr_Gr_Euro " << QuotedChar(taken.Betr_Gr_Euro[0]) << '\n';
    FieldLine(out_, kIndent, "StichTag_Dual", Bytes(raw.StichTag_Dual),
              Quoted(Bytes(taken.StichTag_Dual)));
    FieldLine(out_, kIndent, "StichTag_Euro", Bytes(raw.StichTag_Euro),
              Quoted(Bytes(taken.StichTag_Euro)));
    FieldLine(out_, kIndent, "StichTag_Geb_Euro", Bytes(raw.StichTag_Geb_Euro),
              Quoted(Bytes(taken.StichTag_Geb_Euro)));
  }

  const RecordSpan& span_;
  RecordImage image_;
  std::ostream& out_;
};

}  // namespace

void ShowSteeringFile(std::string_view file, std::ostream& out) {
  out << "file of " << file.size() << " bytes\n";
  out << "prefix " << Quoted(file.substr(0, kFilePrefixLength)) << " (not interpreted)\n";
  const FileWalk walk = WalkRecords(file);
  if (walk.records.empty()) out << "no record: the file is too short for a record header\n";
  // The walk has to stay alive through this loop, since each RecordShow refers to a span inside
  // it.
  for (const RecordSpan& span : walk.records) RecordShow(file, span, out).Run();
  // When the walk stops at a recLEN below the header size, rest is still 0 and neither line
  // appears; Run has already reported that stop.
  if (walk.end == WalkEnd::kPastEndOfFile) {
    out << "the last record reaches past the end of the file\n";
  } else if (walk.rest > 0) {
    out << walk.rest << " bytes behind the last record, ignored\n";
  }
}

}  // namespace steerfile
