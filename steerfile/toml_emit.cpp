/*
 * Turns a steering-data file back into TOML source text, and accepts the result only if building
 * it again gives the same bytes. Emitter walks the records and writes their raw, untranslated
 * fields, stopping at the first one the source form cannot express by throwing Unrepresentable.
 * EmitTomlSource catches that, then reads the text back and compares the rebuilt file with the
 * input. The emitter can therefore leave out separators and blank table entries: a difference
 * there shows up in the comparison. On failure the caller gets nullopt and a reason.
 */
#include "steerfile/toml_emit.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "rdmirva/file_records.h"
#include "steerfile/byte_text.h"
#include "steerfile/calendar_date.h"
#include "steerfile/rate_text.h"
#include "steerfile/record_image.h"
#include "steerfile/toml_source.h"

namespace steerfile {
namespace {

constexpr char kJa = 'J';
constexpr char kNein = 'N';

template <std::size_t N>
std::string_view Bytes(const char (&field)[N]) {
  return {field, N};
}

// Thrown inside the emitter only, to stop at the first field that cannot
// be written; EmitTomlSource turns it into `why`.
struct Unrepresentable {
  std::string why;
};

// Good for one Run: the text gathers in out_, and where_ holds the place that error messages name,
// so it is set before the fields of each record, rate and project are written.
class Emitter {
 public:
  explicit Emitter(std::string_view file) : file_(file) {}

  std::string Run() {
    const FileWalk walk = WalkRecords(file_);
    // Only a walk that ends cleanly on a record boundary can be rebuilt, so the three checks come
    // before any output.
    if (walk.end != WalkEnd::kEndOfFile) Fail("the last record's recLEN does not end in the file");
    if (walk.rest > 0) Fail(std::to_string(walk.rest) + " bytes stand behind the last record");
    if (walk.records.empty()) Fail("the file holds no record");
    Text("prefix", file_.substr(0, kFilePrefixLength));
    for (const RecordSpan& span : walk.records) EmitRecord(span);
    return out_.str();
  }

 private:
  [[noreturn]] void Fail(std::string why) { throw Unrepresentable{std::move(why)}; }

  // The builder pads texts with blanks, so trailing ones are dropped;
  // except in a field the source takes at its exact width (Version), where
  // they are part of the value.
  void Text(std::string_view key, std::string_view bytes, bool exact_width = false) {
    while (!exact_width && !bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
    // Checked after the blanks are dropped, so the message quotes the shortened text.
    for (char c : bytes) {
      if (!IsPrintableAscii(c)) {
        Fail(where_ + std::string(key) + " " + Quoted(bytes) +
             " holds a byte that is not printable");
      }
    }
    out_ << key << " = " << Quoted(bytes) << '\n';
  }

  // Eight digits such as 19990101 are written with dashes and without quotes, which makes them a
  // TOML date and not a string.
  void Date(std::string_view key, std::string_view date) {
    if (!IsCalendarDate(date))
      Fail(where_ + std::string(key) + " " + Quoted(date) + " is not a date");
    out_ << key << " = " << DashedDate(date) << '\n';
  }

  // The source form has only true and false here, so a blank or a lower-case j cannot be carried
  // over and is refused.
  void Flag(std::string_view key, char flag) {
    if (flag != kJa && flag != kNein) {
      Fail(where_ + std::string(key) + " " + QuotedChar(flag) + " is neither J nor N");
    }
    out_ << key << " = " << (flag == kJa ? "true" : "false") << '\n';
  }

  void EmitRecord(const RecordSpan& span) {
    const RecordImage image = ImageOf(file_, span);
    where_ = "record " + std::to_string(span.number) + ": ";
    const tpdfFile raw = image.Raw<tpdfFile>(0);
    // In TOML, keys belong to the last header above them, so the record's own fields must be
    // written before its first rate or project; those tables in turn attach to the latest record.
    out_ << "\n[[record]]\n";
    Text("Version", Bytes(raw.header.Version), true);
    Text("separator", Bytes(raw.header.s1));
    Text("fLast", Bytes(raw.header.fLast));
    Text("Iso_Code_Euro", Bytes(raw.Iso_Code_Euro));
    Text("Iso_Code_Bw", Bytes(raw.Iso_Code_Bw));
    Text("Kurs_Notierung", Bytes(raw.Kurs_Notierung));
    Text("CpuKz", Bytes(raw.CpuKz));
    Text("Reserve", Bytes(raw.Reserve));
    // Has to precede the loop, which uses the count uncapped to compute offsets. The reader would
    // cap a larger count, but the source form could not give it back.
    if (image.nKursTab < 0 || image.nKursTab > kKursTabEntries) {
      Fail(where_ + "Ind_letzter_Eintr " + std::to_string(image.nKursTab) + " is out of range");
    }
    for (int32 k = 0; k < image.nKursTab; ++k) {
      where_ = "record " + std::to_string(span.number) + ", rate " + std::to_string(k) + ": ";
      EmitRate(image.Raw<tpdfKuTa>(RateOffset(static_cast<std::size_t>(k))));
    }
    // Keeps the loop below within bytes the file really holds; a negative nProjs counts as 0 here
    // and yields no projects.
    if (ProjectsPresent(image) < static_cast<std::size_t>(std::max(image.nProjs, 0))) {
      Fail(where_ + "nProjs " + std::to_string(image.nProjs) + " is more than the record holds");
    }
    for (int32 j = 0; j < image.nProjs; ++j) {
      where_ = "record " + std::to_string(span.number) + ", project " + std::to_string(j) + ": ";
      EmitProject(image.Raw<tpdfProj>(ProjectOffset(static_cast<std::size_t>(j))));
    }
  }

  void EmitRate(const tpdfKuTa& raw) {
    out_ << "\n[[record.rate]]\n";
    Text("Iso_Code", Bytes(raw.Iso_Code));
    // "+00019558300" becomes "1.95583". It is written in quotes, so the decimal stays a text and
    // does not pass through a floating-point number.
    const std::optional<std::string> rate = DecimalFromKurs(Bytes(raw.Kurs_s4p7));
    if (!rate) Fail(where_ + "Kurs_s4p7 " + Quoted(Bytes(raw.Kurs_s4p7)) + " is not a rate text");
    out_ << "Kurs = " << Quoted(*rate) << '\n';
    Text("Whgs_Nr", Bytes(raw.Whgs_Nr));
    Text("Land_Schl", Bytes(raw.Land_Schl));
    Date("Beitritts_Datum", Bytes(raw.Beitritts_Datum));
    const char places = raw.Anzahl_NKS[0];
    // The field must be one digit and a blank, "2 " for example, since it is written as a bare
    // TOML integer; "02" is refused.
    if (places < '0' || places > '9' || raw.Anzahl_NKS[1] != ' ') {
      Fail(where_ + "Anzahl_NKS " + Quoted(Bytes(raw.Anzahl_NKS)) + " is not one digit");
    }
    out_ << "Anzahl_NKS = " << places << '\n';
    Text("Reserve", Bytes(raw.Reserve));
  }

  void EmitProject(const tpdfProj& raw) {
    out_ << "\n[[record.project]]\n";
    Text("Anwendung", Bytes(raw.Anwendung));
    Text("T_P_Mode", Bytes(raw.T_P_Mode));
    Text("Pref_Test", Bytes(raw.Pref_Test));
    Text("Pref_Prod", Bytes(raw.Pref_Prod));
    Text("DB2_SubSys", Bytes(raw.DB2_SubSys));
    Flag("Land_W", raw.Land_W[0]);
    Flag("EURO", raw.EURO[0]);
    Flag("ISIN", raw.ISIN[0]);
    Flag("Geb_Euro", raw.Geb_Euro[0]);
    Flag("HZK_Euro", raw.HZK_Euro[0]);
    Flag("Betr_Gr_Euro", raw.Betr_Gr_Euro[0]);
    Date("StichTag_Dual", Bytes(raw.StichTag_Dual));
    Date("StichTag_Euro", Bytes(raw.StichTag_Euro));
    Date("StichTag_Geb_Euro", Bytes(raw.StichTag_Geb_Euro));
    Text("Reserve", Bytes(raw.Reserve));
  }

  // A view only: the caller's file bytes must stay alive until Run returns.
  std::string_view file_;
  std::ostringstream out_;
  std::string where_;
};

}  // namespace

std::optional<std::string> EmitTomlSource(std::string_view file, std::string& why) {
  std::string text;
  try {
    text = Emitter(file).Run();
  } catch (const Unrepresentable& fault) {
    why = fault.why;
    return std::nullopt;
  }
  // Whatever the emitter does not look at (separator fields, counts, the
  // blank entries of the rate table) has to come back from the rebuild.
  std::vector<SourceError> errors;
  // Reading the emitted text back applies the source's own rules to it, which may be stricter than
  // the emitter's checks.
  const std::optional<Source> source = ReadTomlSource(text, "source", errors);
  if (!source) {
    why = "the source refuses it: line " + std::to_string(errors.front().line) + ": " +
          errors.front().message;
    return std::nullopt;
  }
  const std::string rebuilt = BuildSteeringFile(*source);
  if (rebuilt != file) {
    // The form with both ends stops at the shorter of the two. If one is 500 bytes long and
    // matches the start of a 512-byte one, the byte reported is 500.
    const auto [at, ignored] =
        std::mismatch(rebuilt.begin(), rebuilt.end(), file.begin(), file.end());
    why = "byte " + std::to_string(at - rebuilt.begin()) +
          " does not come back from the source form (separator, count, blank entry or padding "
          "the builder writes otherwise)";
    return std::nullopt;
  }
  return text;
}

}  // namespace steerfile
