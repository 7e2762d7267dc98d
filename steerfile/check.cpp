/*
 * Walks a steering-data file record by record and collects what is wrong with it as a list of
 * findings, which can then be printed, counted or tested for errors. A checker made for each
 * record looks at the header first, then at the record's own fields, the rate table and the
 * project entries, and appends to one shared list, so findings come in file order. A fault seldom
 * ends the work: later checks go on with the bytes that are present. Presence has to be tested
 * before bytes are taken from the image, since the view helpers do not check bounds.
 */
#include "steerfile/check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <span>

#include "rdmirva/file_records.h"
#include "rdmirva/reader.h"
#include "steerfile/byte_text.h"
#include "steerfile/calendar_date.h"
#include "steerfile/field_table.h"
#include "steerfile/official_rates.h"
#include "steerfile/rate_text.h"
#include "steerfile/record_image.h"
#include "text/digits.h"

namespace steerfile {
namespace {

constexpr std::size_t kHeaderSize = sizeof(tpdfHeader);
// The application TARVINEL asks for: eight blanks, ended by the separator.
constexpr char kBlankApplication[sizeof(tpdfProj::Anwendung) + 1] = "        ";
// How near a rate counts as the inverse of the official one, or as a
// rounding of it.
constexpr double kNearlyEqual = 1e-3;

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), text::IsDigit);
}

// A view into the vector without a bounds check: callers test Present for the same range first,
// and the vector must outlive the view.
std::string_view Bytes(const std::vector<char>& bytes, std::size_t offset, std::size_t width) {
  return {bytes.data() + offset, width};
}

// Takes the whole array, NULs included, because a field's end is given by its width.
template <std::size_t N>
std::string_view Bytes(const char (&field)[N]) {
  return {field, N};
}

// The value of a rate text: its eleven digits / 10^7.
double KursValue(std::string_view kurs) {
  // Starts behind the sign, as from_chars accepts no plus. "+00019558300" gives 19558300, which
  // divided by 10^7 is 1.95583.
  long long digits = 0;
  std::from_chars(kurs.data() + 1, kurs.data() + kurs.size(), digits);
  const double value = static_cast<double>(digits) / std::pow(10.0, kKursFractionDigits);
  return kurs.front() == '-' ? -value : value;
}

// Guesses how a wrong rate came about. For an official 1.95583, 0.5112919 multiplies to about 1
// and looks inverted, while 1.956 divides to about 1.00009 and looks rounded. Requires a text that
// passed IsKursText.
std::string OfficialRateHint(std::string_view kurs, const OfficialRate& official) {
  const double value = KursValue(kurs);
  std::string why;
  const double expected = KursValue(*KursFromDecimal(official.rate, why));
  if (value > 0 && std::fabs(value * expected - 1) < kNearlyEqual) {
    return " (it looks inverted: euros per unit instead of units per euro)";
  }
  // Nearness alone is not enough: a close rate with the full count of figures is another number,
  // not a shortened one, and gets no hint.
  if (std::fabs(value / expected - 1) < kNearlyEqual &&
      SignificantFigures(kurs) < kMaxSignificantFigures) {
    return " (it looks cut or rounded to fewer figures)";
  }
  return "";
}

// Checks one record and is used up by one Run. It keeps references to the span and to the caller's
// list, so both must outlive it; the image is its own.
class RecordChecker {
 public:
  RecordChecker(std::string_view file, const RecordSpan& span, std::vector<Finding>& findings)
      : span_(span), image_(ImageOf(file, span)), findings_(findings) {}

  void Run() {
    // The header comes first because the rest relies on its lengths and counts. Only a recLEN
    // shorter than the header stops the record here; other header faults are reported and the
    // checks go on.
    if (!CheckHeader()) return;
    CheckFields(kRecordFields, 0, EntryKind::kRecord, 0);
    CheckRecordCounts();
    CheckRates();
    CheckProjects();
    if (span_.number == 1) CheckBlankProject();
  }

 private:
  // Callers give offsets from the start of the record; the span's offset turns them into file
  // offsets. A field at 52 in a record that begins at 1000 is reported at 1052.
  void Add(Severity severity, EntryKind entry, int index, std::size_t offset, std::string message) {
    findings_.push_back(
        {severity, span_.number, entry, index, span_.offset + offset, std::move(message)});
  }
  void Error(EntryKind entry, int index, std::size_t offset, std::string message) {
    Add(Severity::kError, entry, index, offset, std::move(message));
  }
  void Warning(EntryKind entry, int index, std::size_t offset, std::string message) {
    Add(Severity::kWarning, entry, index, offset, std::move(message));
  }

  // False when the record is too broken to look inside.
  bool CheckHeader() {
    const tpdfHeader header = image_.Raw<tpdfHeader>(0);
    const int32 recLEN = span_.recLEN;
    // Does not end the check: the number in the span is used from here on, whatever the text looks
    // like.
    if (!AllDigits(Bytes(header.recLEN))) {
      Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, recLEN),
            "recLEN " + Quoted(Bytes(header.recLEN)) + " is not digits");
    }
    // The cast keeps the comparison signed, so a negative recLEN counts as too short as well.
    // Without it the value would turn into a huge unsigned number and pass.
    if (recLEN < static_cast<int32>(kHeaderSize)) {
      Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, recLEN),
            "recLEN " + std::to_string(recLEN) + " is shorter than the " +
                std::to_string(kHeaderSize) + "-byte header; the reader's walk stops here");
      return false;
    }
    // recLEN is known to be positive here, so the cast to an unsigned type keeps its value. A cut
    // record is still checked as far as its bytes go.
    if (span_.present < static_cast<std::size_t>(recLEN)) {
      Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, recLEN),
            "recLEN " + std::to_string(recLEN) + " reaches past the end of the file, which holds " +
                std::to_string(span_.present) + " bytes of the record");
    }
    if (recLEN > kReadBufferSize) {
      Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, recLEN),
            "recLEN " + std::to_string(recLEN) + " is longer than the reader's " +
                std::to_string(kReadBufferSize) + "-byte buffer (at most " +
                std::to_string((kReadBufferSize - kProjsOffset) / sizeof(tpdfProj)) +
                " project entries fit)");
    }
    if (!AllDigits(Bytes(header.nProjs))) {
      Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, nProjs),
            "nProjs " + Quoted(Bytes(header.nProjs)) + " is not digits");
    }
    const int32 nProjs = image_.nProjs;
    if (nProjs < 1) {
      Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, nProjs),
            "nProjs " + std::to_string(nProjs) + ": a record holds at least one project entry");
    }
    // Counted in 64 bits, so that a large nProjs cannot overflow the product. A count below 1 is
    // reckoned as one entry, the least a record holds, so a record with nProjs 0 can get this
    // error besides the one above.
    const int64 fields = static_cast<int64>(kProjsOffset) +
                         static_cast<int64>(sizeof(tpdfProj)) * std::max<int64>(nProjs, 1);
    if (recLEN < fields) {
      Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, recLEN),
            "recLEN " + std::to_string(recLEN) +
                " is shorter than the fields: " + std::to_string(fields) + " bytes for " +
                std::to_string(std::max(nProjs, 1)) + " project entries");
    }
    if (image_.separators.empty()) {
      Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, s1),
            "s1 " + Quoted(Bytes(header.s1)) +
                " begins with a NUL: the record has no separator characters, so no field "
                "is ended");
    }
    return true;
  }

  // Goes through one field table for the entry that starts at `base`. Separator fields must hold
  // nothing but separator characters, and the other fields must hold none. At most one finding is
  // made for each field.
  void CheckFields(std::span<const FieldInfo> fields, std::size_t base, EntryKind entry,
                   int index) {
    for (const FieldInfo& field : fields) {
      const std::size_t offset = base + field.offset;
      // The tables are in ascending order without gaps, so once a field is not wholly present the
      // later ones are not either.
      if (!image_.Present(offset, field.width)) return;
      const std::string_view bytes = Bytes(image_.raw, offset, field.width);
      if (field.role == FieldRole::kSeparator) {
        // With no separator characters known, every separator field would be reported; CheckHeader
        // has already named the cause once.
        if (image_.separators.empty()) continue;
        if (!std::all_of(bytes.begin(), bytes.end(),
                         [this](char c) { return image_.IsSeparator(c); })) {
          Warning(entry, index, offset,
                  "separator field " + std::string(field.name) + " holds " + Quoted(bytes) +
                      ", not separator characters");
        }
        continue;
      }
      const auto hit = std::find_if(bytes.begin(), bytes.end(),
                                    [this](char c) { return image_.IsSeparator(c); });
      if (hit == bytes.end()) continue;
      // Points at the offending character rather than the field: a hit at index 2 of a field at
      // offset 60 is reported at 62.
      const std::size_t at = offset + static_cast<std::size_t>(hit - bytes.begin());
      // Separator fields have left the loop body above, so the other branch is for reserved
      // fields. A separator character is only a warning there, as no data is cut.
      if (field.role == FieldRole::kData) {
        Error(entry, index, at,
              "separator character " + QuotedChar(*hit) + " inside " + std::string(field.name) +
                  " " + Quoted(bytes) + ": the reader ends the field there");
      } else {
        Warning(entry, index, at,
                "separator character " + QuotedChar(*hit) + " inside the reserved field " +
                    std::string(field.name));
      }
    }
  }

  void CheckRecordCounts() {
    constexpr std::size_t kOffset = offsetof(tpdfFile, Ind_letzter_Eintr);
    constexpr std::size_t kWidth = sizeof(tpdfFile::Ind_letzter_Eintr);
    if (!image_.Present(kOffset, kWidth)) return;
    const std::string_view text = Bytes(image_.raw, kOffset, kWidth);
    if (!AllDigits(text)) {
      Error(EntryKind::kRecord, 0, kOffset, "Ind_letzter_Eintr " + Quoted(text) + " is not digits");
    }
    // Tested on the number, not the text, so a count can be both not digits and too high.
    // CheckRates limits its loop to the table's size.
    if (image_.nKursTab > kKursTabEntries) {
      Error(EntryKind::kRecord, 0, kOffset,
            "Ind_letzter_Eintr " + std::to_string(image_.nKursTab) + " is above " +
                std::to_string(kKursTabEntries) + ", the entries of the rate table");
    }
  }

  // A count of 0 hides a table that is there: the reader takes no entry.
  void CheckEmptyTable() {
    const std::size_t base = RateOffset(0);
    // Only a count of exactly 0 matters here, and the first entry must be wholly present before it
    // can be read.
    if (image_.nKursTab != 0 || !image_.Present(base, sizeof(tpdfKuTa))) return;
    const tpdfKuTa first = image_.Raw<tpdfKuTa>(base);
    const std::string_view code = Bytes(first.Iso_Code);
    // A first code of nothing but blanks and NULs is taken as an unused table, for which a count
    // of 0 is right.
    if (std::all_of(code.begin(), code.end(), [](char c) { return c == ' ' || c == '\0'; })) {
      return;
    }
    // Filed under rate 0, but the offset is that of the count, the field that has to change.
    Warning(EntryKind::kRate, 0, offsetof(tpdfFile, Ind_letzter_Eintr),
            "Ind_letzter_Eintr is 0 but the rate table holds entries (rate 0 is " + Quoted(code) +
                "): the reader takes none of them, so no currency has a fixed rate");
  }

  void CheckMinorUnits(int k, std::size_t base, const tpdfKuTa& raw, const tpdfKuTa& taken) {
    // The conversion looks at the first character alone: 0 is whole units,
    // anything else hundredths.
    const char places = taken.Anzahl_NKS[0];
    const std::size_t offset = base + offsetof(tpdfKuTa, Anzahl_NKS);
    if (!text::IsDigit(places)) {
      Error(EntryKind::kRate, k, offset,
            "Anzahl_NKS " + Quoted(Bytes(raw.Anzahl_NKS)) +
                " does not begin with a digit: the conversion takes hundredths for it");
    } else if (places != '0' && places != '2') {
      Warning(EntryKind::kRate, k, offset,
              "Anzahl_NKS " + std::string(1, places) +
                  ": the conversion knows whole units (0) and hundredths (2); every other count "
                  "converts in hundredths");
    }
  }

  void CheckRates() {
    CheckEmptyTable();
    // Bounds the loop for a negative count and for one above the table size, so that no entry
    // outside the table is read.
    const int32 count = std::clamp<int32>(image_.nKursTab, 0, kKursTabEntries);
    std::map<std::string, int> first_of_code;
    for (int k = 0; k < count; ++k) {
      const std::size_t base = RateOffset(static_cast<std::size_t>(k));
      // One present byte is enough to start on an entry: CheckFields reports on the fields that
      // are whole, and the test after it ends the loop before a cut entry is read as a struct.
      if (!image_.Present(base, 1)) return;
      CheckFields(kRateFields, base, EntryKind::kRate, k);
      if (!image_.Present(base, sizeof(tpdfKuTa))) return;
      const tpdfKuTa raw = image_.Raw<tpdfKuTa>(base);
      const tpdfKuTa taken = image_.Translated<tpdfKuTa>(base);

      const std::string_view kurs = Bytes(raw.Kurs_s4p7);
      const std::size_t kurs_offset = base + offsetof(tpdfKuTa, Kurs_s4p7);
      // Guards the calls below: SignificantFigures asserts this form, and DecimalFromKurs returns
      // no value without it, so dereferencing its result would be undefined.
      const bool kurs_ok = IsKursText(kurs);
      if (!kurs_ok) {
        Error(EntryKind::kRate, k, kurs_offset,
              "Kurs_s4p7 " + Quoted(kurs) + " is not a sign and " + std::to_string(kKursDigits) +
                  " digits");
      } else if (SignificantFigures(kurs) > kMaxSignificantFigures) {
        Error(EntryKind::kRate, k, kurs_offset,
              "Kurs_s4p7 " + Quoted(kurs) + " (" + *DecimalFromKurs(kurs) + ") has " +
                  std::to_string(SignificantFigures(kurs)) + " significant figures, more than " +
                  std::to_string(kMaxSignificantFigures));
      }
      // Asks the decimal text rather than the sign character, because DecimalFromKurs drops the
      // sign of zero: "-00000000000" becomes "0" and is not called negative.
      const bool negative = kurs_ok && DecimalFromKurs(kurs)->starts_with('-');
      if (negative) {
        Error(EntryKind::kRate, k, kurs_offset,
              "Kurs_s4p7 " + Quoted(kurs) + " (" + *DecimalFromKurs(kurs) +
                  ") is negative: a rate is units of the currency per euro, above 0");
      }
      CheckMinorUnits(k, base, raw, taken);

      const std::string_view accession = Bytes(raw.Beitritts_Datum);
      if (!IsCalendarDate(accession)) {
        Error(EntryKind::kRate, k, base + offsetof(tpdfKuTa, Beitritts_Datum),
              "Beitritts_Datum " + Quoted(accession) + " is not a calendar date");
      }

      // The code as the conversion compares it: three characters.
      const std::string code(taken.Iso_Code, sizeof(tMVEBKuTa::Iso_Code) - 1);
      // emplace leaves an existing entry alone, so the map keeps the first place of a code. With
      // the same code at rates 2, 5 and 7, both 5 and 7 are reported against rate 2.
      const auto [seen, fresh] = first_of_code.emplace(code, k);
      if (!fresh) {
        Error(EntryKind::kRate, k, base + offsetof(tpdfKuTa, Iso_Code),
              "currency " + Quoted(UpToNul(code)) + " is in the table twice: rate " +
                  std::to_string(seen->second) + " has it already");
      }

      // The code was copied by length and may hold a NUL, so it is cut before the lookup.
      // Currencies outside the list get no comparison.
      const OfficialRate* official = FindOfficialRate(UpToNul(code));
      std::string why;
      // Comparing texts is exact, as KursFromDecimal pads to the same fixed form: 1.95583 becomes
      // "+00019558300". The order matters, since the hint needs a well-formed rate; a negative one
      // has its own error already.
      if (official != nullptr && kurs_ok && !negative &&
          kurs != *KursFromDecimal(official->rate, why)) {
        Warning(EntryKind::kRate, k, kurs_offset,
                std::string(official->Iso_Code) + " rate " + *DecimalFromKurs(kurs) +
                    " is not the official " + std::string(official->rate) +
                    OfficialRateHint(kurs, *official));
      }
    }
  }

  void CheckProjects() {
    // nProjs comes from the file and has no upper limit here; the presence test ends the loop at
    // the first entry that lies past the bytes at hand.
    for (int32 j = 0; j < image_.nProjs; ++j) {
      const std::size_t base = ProjectOffset(static_cast<std::size_t>(j));
      if (!image_.Present(base, 1)) return;
      CheckFields(kProjectFields, base, EntryKind::kProject, j);
      if (!image_.Present(base, sizeof(tpdfProj))) return;
      const tpdfProj raw = image_.Raw<tpdfProj>(base);

      bool dates_ok = true;
      // Clears the flag instead of leaving the entry, so that each of the three dates gets its own
      // finding when several are bad.
      auto check_date = [&](std::string_view name, std::size_t offset, std::string_view date) {
        if (IsCalendarDate(date)) return;
        dates_ok = false;
        Error(EntryKind::kProject, j, base + offset,
              std::string(name) + " " + Quoted(date) + " is not a calendar date");
      };
      check_date("StichTag_Dual", offsetof(tpdfProj, StichTag_Dual), Bytes(raw.StichTag_Dual));
      check_date("StichTag_Euro", offsetof(tpdfProj, StichTag_Euro), Bytes(raw.StichTag_Euro));
      check_date("StichTag_Geb_Euro", offsetof(tpdfProj, StichTag_Geb_Euro),
                 Bytes(raw.StichTag_Geb_Euro));
      // Text order means date order only for valid dates, so the comparison is left out for this
      // entry and the loop goes on to the next.
      if (!dates_ok) continue;

      // Eight digits compare as dates.
      const std::string_view dual = Bytes(raw.StichTag_Dual);
      const std::string_view euro = Bytes(raw.StichTag_Euro);
      const std::size_t euro_offset = base + offsetof(tpdfProj, StichTag_Euro);
      // With dual 19990101, a euro date of 20020101 passes, 19981231 is an error and 19990101
      // itself a warning.
      if (euro < dual) {
        Error(EntryKind::kProject, j, euro_offset,
              "StichTag_Euro " + std::string(euro) + " is before StichTag_Dual " +
                  std::string(dual) + ": there is no dual period, so no fixed rate ever applies");
      } else if (euro == dual) {
        Warning(EntryKind::kProject, j, euro_offset,
                "StichTag_Euro equals StichTag_Dual " + std::string(dual) +
                    ": there is no dual period, so no fixed rate ever applies");
      }
    }
  }

  // The project TARVINEL asks for, among the entries the reader searches.
  void CheckBlankProject() {
    for (int32 j = 0; j < image_.nProjs; ++j) {
      const std::size_t base = ProjectOffset(static_cast<std::size_t>(j));
      // An entry has to lie wholly within the bytes read; one that ends exactly there still
      // counts. The entries only grow in offset, so the first that does not fit ends the search.
      if (base + sizeof(tpdfProj) > image_.read) break;
      const tpdfProj taken = image_.Translated<tpdfProj>(base);
      // Index 8 of the constant is its closing NUL, so the translated entry needs a NUL right
      // behind the eight blanks. Blanks followed by another character do not match.
      if (std::memcmp(taken.Anwendung, kBlankApplication, sizeof taken.Anwendung) == 0 &&
          taken.s1[0] == kBlankApplication[sizeof taken.Anwendung]) {
        return;
      }
    }
    Error(EntryKind::kRecord, 0, offsetof(tpdfHeader, nProjs),
          "no project entry of eight blanks among the ones the reader searches: TARVINEL asks "
          "for it and fails with 443");
  }

  const RecordSpan& span_;
  RecordImage image_;
  std::vector<Finding>& findings_;
};

std::string Plural(std::size_t n, const char* word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

std::vector<Finding> CheckSteeringFile(std::string_view file) {
  std::vector<Finding> findings;
  const FileWalk walk = WalkRecords(file);
  // Without a record there is nothing to walk, so this one finding, with record number 0 for the
  // file, is the whole result.
  if (walk.records.empty()) {
    findings.push_back({Severity::kError, 0, EntryKind::kFile, 0, 0,
                        "no record: the file has " + std::to_string(file.size()) +
                            " bytes, too few for the " + std::to_string(kFilePrefixLength) +
                            "-byte prefix and a " + std::to_string(kHeaderSize) +
                            "-byte record header"});
    return findings;
  }
  for (const RecordSpan& span : walk.records) RecordChecker(file, span, findings).Run();
  // Left-over bytes are reported only when the walk got to the end of the file; a walk that ended
  // otherwise gets no warning here.
  if (walk.end == WalkEnd::kEndOfFile && walk.rest > 0) {
    findings.push_back({Severity::kWarning, 0, EntryKind::kFile, 0, walk.rest_offset,
                        Plural(walk.rest, "byte") + " behind the last record, too few for a " +
                            "header, are ignored"});
  }
  return findings;
}

// Records count from 1 and entries from 0. Findings on the file as a whole have record 0 and show
// neither, as in "error: offset 0: ...".
std::string FormatFinding(const Finding& finding) {
  std::string out = finding.severity == Severity::kError ? "error: " : "warning: ";
  if (finding.record > 0) out += "record " + std::to_string(finding.record) + ", ";
  if (finding.entry == EntryKind::kRate) out += "rate " + std::to_string(finding.index) + ", ";
  if (finding.entry == EntryKind::kProject) {
    out += "project " + std::to_string(finding.index) + ", ";
  }
  out += "offset " + std::to_string(finding.offset) + ": " + finding.message;
  return out;
}

bool HasErrors(const std::vector<Finding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity == Severity::kError; });
}

// Severity has two values, so what is not an error is a warning. An empty list gives "0 errors, 0
// warnings".
std::string SummarizeFindings(const std::vector<Finding>& findings) {
  const auto errors = static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(),
                    [](const Finding& f) { return f.severity == Severity::kError; }));
  return Plural(errors, "error") + ", " + Plural(findings.size() - errors, "warning");
}

}  // namespace steerfile
