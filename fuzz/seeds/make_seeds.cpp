// Writes the generated seeds of the fuzz corpora: valid steering-data
// files and the malformed shapes the reader must survive, each as the
// input of the reader target (request in front) and of the TARVINEL
// target (argument lines in front) and of the check and show target (the
// file alone); and ledgers for the batch target (delimiter and read size in
// front).
//
//   make_fuzz_seeds CORPUS_DIR   writes CORPUS_DIR/reader/seed-*,
//                                CORPUS_DIR/tarvinel/seed-*,
//                                CORPUS_DIR/steering_check/seed-* and
//                                CORPUS_DIR/batch_csv/seed-*
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "rdmirva/file_records.h"
#include "steerfile/steerfile.h"

namespace {

namespace fs = std::filesystem;
using steerfile::Project;
using steerfile::Rate;
using steerfile::Record;

// The application name TARVINEL asks for: eight blanks and the byte that
// ends them.
const std::string kBlankName("        \0", 9);

// Where the cut files end: behind the header, inside the rate table, inside
// the first project entry, inside the second record.
constexpr std::size_t kSmallestRecordFile = kFilePrefixLength + sizeof(tpdfHeader);
// Twenty whole entries and ten bytes of the next, so the cut splits an entry instead of falling
// between two.
constexpr std::size_t kInRateTable =
    kFilePrefixLength + offsetof(tpdfFile, KursTab) + 20 * sizeof(tpdfKuTa) + 10;
constexpr std::size_t kInProject = kFilePrefixLength + kProjsOffset + offsetof(tpdfProj, Land_W);
// Counts on the first serialized record taking exactly sizeof(tpdfFile) bytes; the cut then lies
// 500 bytes into the second.
constexpr std::size_t kInSecondRecord = kFilePrefixLength + sizeof(tpdfFile) + 500;

// Builds one table entry from texts, which are not checked, so a shape can pass nonsense. kurs is
// a sign and eleven digits: "+00019558300" stands for 1.95583. The defaults suit a currency with
// two decimals that joined on 1 January 1999.
Rate MakeRate(std::string iso, std::string kurs, std::string nks = "2",
              std::string joined = "19990101") {
  Rate rate;
  rate.Iso_Code = std::move(iso);
  rate.Kurs_s4p7 = std::move(kurs);
  rate.Anzahl_NKS = std::move(nks);
  rate.Beitritts_Datum = std::move(joined);
  return rate;
}

// The fixed rates of the changeover, units per euro with seven implied
// decimals; the drachma joined two years after the others.
std::vector<Rate> EuroRates() {
  // FileShapes alters entries by index, relying on BEF at 0, DEM at 1 and ESP at 2; a new currency
  // belongs at the end.
  return {
      MakeRate("BEF", "+00403399000", "0"), MakeRate("DEM", "+00019558300"),
      MakeRate("ESP", "+01663860000", "0"), MakeRate("FRF", "+00065595700"),
      MakeRate("IEP", "+00007875640"),      MakeRate("ITL", "+19362700000", "0"),
      MakeRate("LUF", "+00403399000", "0"), MakeRate("NLG", "+00022037100"),
      MakeRate("ATS", "+00137603000"),      MakeRate("PTE", "+02004820000", "0"),
      MakeRate("FIM", "+00059457300"),      MakeRate("GRD", "+03407500000", "0", "20010101"),
  };
}

Project NamedProject(std::string name) {
  Project project;
  project.Anwendung = std::move(name);
  return project;
}

// The sound starting point of the shapes: twelve rates and one project with default fields. Each
// call returns a fresh record, so a shape can spoil its own without touching the others.
Record EuroRecord(std::string version = "01") {
  Record record;
  record.Version = std::move(version);
  record.rates = EuroRates();
  record.projects = {Project{}};
  return record;
}

std::string File(const std::vector<Record>& records) { return steerfile::Serialize(records); }

// The name becomes part of the seed's file name and must be unique among the shapes, since a
// second seed of the same name would replace the first.
struct Shape {
  const char* name;
  std::string file;
  // The version the reader's seed asks for; TARVINEL takes any.
  const char* version = "  ";
};

// Valid files first, then every malformed shape of the walk, the counts
// and the separators.
std::vector<Shape> FileShapes() {
  // main takes the first three shapes by position, as the valid file, the one with two versions
  // and the one with four projects. New shapes go behind them.
  std::vector<Shape> shapes;
  const std::string valid = File({EuroRecord()});
  shapes.push_back({"valid", valid});
  // Version 02 stands in front, so a request for 01 has to step over a record to be met.
  shapes.push_back({"valid-two-versions", File({EuroRecord("02"), EuroRecord("01")})});
  {
    Record r = EuroRecord();
    r.projects = {NamedProject("ALPHA"), NamedProject("BETA"), NamedProject("TARVINEL"), Project{}};
    shapes.push_back({"four-projects", File({r})});
  }
  {
    Record r = EuroRecord();
    r.projects = {NamedProject("ALPHA")};
    shapes.push_back({"no-blank-project", File({r})});
  }

  shapes.push_back({"empty", ""});
  shapes.push_back({"prefix-only", valid.substr(0, kFilePrefixLength)});
  // One byte short of the smallest file with a header, paired with the exact size on the next
  // line. The name states the length in figures and has to follow if the layout changes.
  shapes.push_back({"33-bytes", valid.substr(0, kSmallestRecordFile - 1)});
  shapes.push_back({"header-only", valid.substr(0, kSmallestRecordFile)});
  shapes.push_back({"cut-in-rate-table", valid.substr(0, kInRateTable)});
  shapes.push_back({"cut-in-project", valid.substr(0, kInProject)});
  shapes.push_back({"trailing-23-bytes", valid + std::string(23, 'x')});
  // Only the second record has version 01, so the request leads past the intact first record into
  // the cut one.
  shapes.push_back({"second-record-cut",
                    File({EuroRecord("02"), EuroRecord()}).substr(0, kInSecondRecord), "01"});

  // Replaces the length a record states about itself and leaves its contents alone, so the stated
  // and the real length disagree.
  auto withRecLen = [](std::string recLEN, std::string version = "01") {
    Record r = EuroRecord(std::move(version));
    r.recLEN = std::move(recLEN);
    return r;
  };
  shapes.push_back({"reclen-zero", File({withRecLen("00000000"), EuroRecord()})});
  // The broken length sits in a record of version 02 while the seed asks for 01, so the reader has
  // to deal with that length to get to the record behind it.
  shapes.push_back({"reclen-negative", File({withRecLen("-24", "02"), EuroRecord()}), "01"});
  shapes.push_back({"reclen-no-digits", File({withRecLen("abcdefgh")})});
  shapes.push_back({"reclen-past-end", File({withRecLen("00009999", "02"), EuroRecord()}), "01"});
  // 40000 is above 32767, the largest 16-bit signed value; squeezed into 16 bits it would turn
  // into -25536.
  shapes.push_back(
      {"reclen-above-int16", File({withRecLen("00040000", "02"), EuroRecord()}), "01"});
  shapes.push_back(
      {"reclen-below-header", File({withRecLen("00000023", "02"), EuroRecord()}), "01"});
  {
    Record r = EuroRecord();
    r.tail = std::string(5000, 'T');
    shapes.push_back({"record-longer-than-buffer", File({r})});
  }

  {
    Record r = EuroRecord();
    r.projects = {NamedProject("A"), NamedProject("B"), NamedProject("C"),
                  NamedProject("D"), NamedProject("E"), Project{}};
    shapes.push_back({"six-projects", File({r})});
  }
  // Changes the stated count but not the list, which keeps its single project: "0099" claims
  // ninety-eight more than there are.
  auto withNProjs = [](std::string nProjs) {
    Record r = EuroRecord();
    r.nProjs = std::move(nProjs);
    return r;
  };
  shapes.push_back({"nprojs-99", File({withNProjs("0099")})});
  shapes.push_back({"nprojs-zero", File({withNProjs("0000")})});
  shapes.push_back({"nprojs-negative", File({withNProjs("-001")})});

  // The same for the rate count: the record keeps its twelve rates whatever the text says, so "99"
  // also exceeds the fifty entries of the table, and "00" further down denies rates that are
  // present.
  auto withInd = [](std::string ind) {
    Record r = EuroRecord();
    r.Ind_letzter_Eintr = std::move(ind);
    return r;
  };
  shapes.push_back({"ind-99", File({withInd("99")})});
  shapes.push_back({"ind-negative", File({withInd("-1")})});
  shapes.push_back({"ind-no-digits", File({withInd("xx")})});
  {
    // Fills the table to its limit of fifty by adding 38 entries to the twelve. They all share the
    // code XAA, so the table also holds duplicates.
    Record r = EuroRecord();
    while (r.rates.size() < 50) r.rates.push_back(MakeRate("XAA", "+00010000000"));
    shapes.push_back({"ind-50", File({r})});
  }

  {
    Record r = EuroRecord();
    // Semicolons as data. The altered rate is still twelve characters long, so the fields behind
    // it stay in place, and code that searched for separators instead of counting bytes would go
    // astray.
    r.projects[0].Pref_Test = "PREF;TEST";
    r.rates[1].Kurs_s4p7 = "+0001;558300";
    shapes.push_back({"separator-inside-fields", File({r})});
  }
  {
    Record r = EuroRecord();
    r.separator = "\r\n";
    shapes.push_back({"crlf-separators", File({r})});
  }
  {
    Record r = EuroRecord();
    // Three oddities in three entries: BEF gets a negative rate, DEM a decimals field that is no
    // digit, and ESP three decimals.
    r.rates[0].Kurs_s4p7 = "-00019558300";
    r.rates[1].Anzahl_NKS = "x";
    r.rates[2].Anzahl_NKS = "3";
    shapes.push_back({"negative-rate-odd-minor-units", File({r})});
  }
  shapes.push_back({"ind-zero-with-rates", File({withInd("00")})});
  {
    Record r = EuroRecord();
    r.separator = "00";
    r.s1 = ";;";
    shapes.push_back({"separators-not-in-set", File({r})});
  }
  {
    Record r = EuroRecord();
    // The length is given because the text starts with a NUL; built from the bare literal, the
    // string would be empty. The next shape needs it for its trailing NUL.
    r.s1 = std::string("\0;", 2);
    shapes.push_back({"s1-first-nul", File({r})});
  }
  {
    Record r = EuroRecord();
    r.s1 = std::string(";\0", 2);
    shapes.push_back({"s1-second-nul", File({r})});
  }
  {
    Record r = EuroRecord();
    r.rates[1].s2 = "ab";
    shapes.push_back({"rate-s2-not-separator", File({r})});
  }
  return shapes;
}

// The reader's input: requested version, application name, the file.
std::string ReaderInput(std::string_view version, std::string_view name, const std::string& file) {
  // Cut or padded with NULs to nine bytes, so that the file starts at byte 11 of the input, where
  // the reader target expects it. The version is cut but not padded, so callers must pass two
  // characters.
  std::string name9(name.substr(0, 9));
  name9.resize(9, '\0');
  return std::string(version.substr(0, 2)) + name9 + file;
}

// The file's bytes follow the last newline directly, so lines must hold all six line ends, even
// for an empty value such as the date in "today".
struct Call {
  const char* name;
  const char* lines;  // six lines: ISO_in ISO_out date amount drate1 drate2
};

// Calls on the valid file that reach every selection, both kinds of
// target unit, every phase and the values that are not representable.
const Call kCalls[] = {
    {"dem-eur", "DEM\nEUR\n20011231\n100\n0\n0\n"},
    {"eur-dem", "EUR\nDEM\n20011231\n51.13\n0\n0\n"},
    {"dem-frf", "DEM\nFRF\n20010615\n100\n0\n0\n"},
    {"dem-itl-whole", "DEM\nITL\n20010615\n100\n0\n0\n"},
    {"eur-xxx-market", "EUR\nXXX\n20010615\n100\n0\n2.5\n"},
    {"xxx-eur-market", "XXX\nEUR\n20010615\n100\n2.5\n0\n"},
    {"xxx-eur-zero-rate", "XXX\nEUR\n20010615\n100\n0\n0\n"},
    {"xxx-dem-market", "XXX\nDEM\n20010615\n100\n4\n0\n"},
    {"xxx-yyy-market", "XXX\nYYY\n20010615\n100\n2\n3\n"},
    {"dem-xxx-market", "DEM\nXXX\n20010615\n100\n0\n3\n"},
    {"grd-before-joining", "GRD\nEUR\n20000615\n100\n0\n0\n"},
    {"phase-1", "DEM\nEUR\n19980101\n100\n1.9\n0\n"},
    {"phase-3", "DEM\nEUR\n20030101\n100\n1.9\n0\n"},
    {"today", "DEM\nEUR\n\n100\n1.9\n0\n"},
    {"today-zeros", "EUR\nEUR\n00000000\n1\n0\n0\n"},
    {"today-nines", "EUR\nEUR\n99999999\n1\n0\n0\n"},
    {"long-texts-cut", "DEMX\nEURO\n2001123199\n100\n0\n0\n"},
    {"half-away", "EUR\nEUR\n20011231\n-0.125\n0\n0\n"},
    {"nan", "EUR\nEUR\n20011231\nnan\n0\n0\n"},
    {"inf-rate", "XXX\nEUR\n20011231\n1\ninf\n0\n"},
    {"huge", "EUR\nITL\n20011231\n1e300\n0\n0\n"},
    {"subnormal", "EUR\nEUR\n20011231\n0x1p-1074\n0\n0\n"},
    {"above-2-pow-53", "EUR\nEUR\n20011231\n9007199254740993\n0\n0\n"},
};

// The delimiter becomes the first byte of the seed and has to agree with the one used in text.
struct Ledger {
  const char* name;
  std::string text;
  char delimiter = ',';
};

const char kHeader[] = "amount,from,to,date,rate_from,rate_to\n";

// Ledgers for the batch run: rows of every kind, and every malformed
// shape of CSV.
std::vector<Ledger> Ledgers() {
  // A std::string, because two character arrays cannot be joined with +.
  const std::string h = kHeader;
  // The byte order mark has a literal of its own: a hex escape takes in all hex digits that
  // follow, and the "a" of "amount" would be read as part of the last one.
  return {
      {"rows", h + "100,DEM,EUR,20011231,,\n51.13,EUR,DEM,20011231,,\n100,DEM,ITL,,,\n"
                   "100,XXX,EUR,20011231,2.5,\n100,XXX,EUR,20011231,,\n"},
      {"row-failures", h + "abc,DEM,EUR,20011231,,\n100,XXX,EUR,20011231,x,\n100,DEM\n"
                           ",DEM,EUR,,,\n1e999,EUR,EUR,,,\n"},
      {"quoted", h + "\"1,5\",DEM,EUR,20011231,,\n\"100\",\"DE\"\"M\",EUR,,,\n"
                     "\"10\n0\",DEM,EUR,,,\n"},
      {"crlf", "amount,from,to\r\n100,DEM,EUR\r\n\r\n7,EUR,ITL\r\n"},
      {"byte-order-mark",
       "\xEF\xBB\xBF"
       "amount,from,to\n1,DEM,EUR\n"},
      {"columns-reordered", "to,x,amount,from\nEUR,,100,DEM\n"},
      {"semicolons", "amount;from;to\n100;DEM;EUR\n", ';'},
      {"header-only", "amount,from,to"},
      {"no-header", ""},
      {"missing-column", "amount,from\n1,DEM\n"},
      {"duplicate-column", "amount,from,to,to\n1,DEM,EUR,EUR\n"},
      {"added-column-in-header", "amount,from,to,code\n1,DEM,EUR,0\n"},
      {"more-fields-than-header", "amount,from,to\n1,DEM,EUR,extra\n"},
      {"unclosed-quote", h + "\"100,DEM,EUR,,,\n"},
      {"quote-inside-field", h + "10\"0,DEM,EUR,,,\n"},
      {"text-behind-closing-quote", h + "\"100\"x,DEM,EUR,,,\n"},
      {"lone-carriage-return", h + "100,DEM,EUR\r,,,\n"},
      {"no-final-line-end", h + "100,DEM,EUR,20011231,,"},
      {"unusable-delimiter", "amount0from0to\n", '0'},
  };
}

// Binary mode and the explicit length keep NULs, carriage returns and raw bytes as they are. An
// existing seed of that name is replaced, so the program can be run again on the same directory.
void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path reader = root / "reader";
  const fs::path tarvinel = root / "tarvinel";
  // The directories have to exist before the first Write, as an ofstream does not create them.
  // Ones already there are accepted; a failure throws.
  fs::create_directories(reader);
  fs::create_directories(tarvinel);
  const fs::path batch = root / "batch_csv";
  fs::create_directories(batch);
  const fs::path check = root / "steering_check";
  fs::create_directories(check);

  const std::vector<Shape> shapes = FileShapes();
  for (const Shape& shape : shapes) {
    const std::string name = std::string("seed-") + shape.name;
    Write(reader / name, ReaderInput(shape.version, kBlankName, shape.file));
    // All shapes get the same call, DEM to EUR, so differences between these seeds come from the
    // file alone. Keep that call first in kCalls.
    Write(tarvinel / name, std::string(kCalls[0].lines) + shape.file);
    Write(check / name, shape.file);
  }
  const std::string& valid = shapes.front().file;
  const std::string& versions = shapes[1].file;
  const std::string& projects = shapes[2].file;
  Write(reader / "seed-request-version-01", ReaderInput("01", kBlankName, versions));
  // No record has version 09, so the walk runs through both without a match.
  Write(reader / "seed-request-version-missing", ReaderInput("09", kBlankName, versions));
  // "1 " means the same number as "01" but differs in its bytes, which is what the version
  // comparison goes by.
  Write(reader / "seed-request-version-raw-bytes", ReaderInput("1 ", kBlankName, versions));
  // Nine bytes, the full width of the request's name: eight letters and the NUL. Two other
  // projects stand in front of this one.
  Write(reader / "seed-request-third-project",
        ReaderInput("01", std::string("TARVINEL\0", 9), projects));
  Write(reader / "seed-request-unknown-project",
        ReaderInput("  ", std::string("NOSUCHAP\0", 9), projects));
  // A name shorter than the field, filled up with NULs where kBlankName has blanks.
  Write(reader / "seed-request-short-name",
        ReaderInput("  ", std::string("BETA\0\0\0\0\0", 9), projects));
  // The reverse of the shapes: the file stays the valid one and the call varies.
  for (const Call& call : kCalls) {
    Write(tarvinel / (std::string("seed-call-") + call.name), std::string(call.lines) + valid);
  }
  // Whole reads, and reads of seven bytes.
  for (const Ledger& ledger : Ledgers()) {
    const std::string name = std::string("seed-") + ledger.name;
    // The target reads pieces one byte larger than this setting, so 255 gives 256 bytes, more than
    // the longest ledger here, and 6 gives seven. The cast is needed because braces refuse to
    // narrow 255 to a signed char.
    Write(batch / name, std::string{ledger.delimiter, static_cast<char>(255)} + ledger.text);
    Write(batch / (name + "-in-pieces"), std::string{ledger.delimiter, 6} + ledger.text);
  }
  return 0;
}
