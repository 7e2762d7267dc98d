/*
 * Turns the plain model into the bytes of a steering-data file. Serialize writes the prefix and
 * appends SerializeRecord's result for each record; that function fills the fixed structures field
 * by field through the Put helpers and copies them out, first the header and rate table, then the
 * projects, then the tail. Fields are filled with blanks before their text goes in, so no
 * terminator is written. Separators, counts and tail are taken as given and not checked, which
 * allows files with deliberately odd contents.
 */
#include "steerfile/steerfile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "rdmirva/file_records.h"

namespace steerfile {
namespace {

// Blanks first, then as much of the text as fits: "AB" in a four-byte field becomes "AB" and two
// blanks, "ABCDE" becomes "ABCD".
template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  std::memset(field, ' ', N);
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

template <std::size_t N>
void PutChar(char (&field)[N], char c) {
  static_assert(N == 1);
  field[0] = c;
}

// The count as a zero-filled text of the field's width.
template <std::size_t N>
void PutCount(char (&field)[N], std::size_t value) {
  std::string digits = std::to_string(value);
  // The value 7 in a three-byte field becomes "007".
  if (digits.size() < N) digits.insert(0, N - digits.size(), '0');
  Put(field, digits);
}

// A raw text wins over the computed value and is padded with blanks, not zeros, so it reaches the
// file as the caller wrote it.
template <std::size_t N>
void PutCount(char (&field)[N], const std::optional<std::string>& raw, std::size_t value) {
  if (raw) {
    Put(field, *raw);
  } else {
    PutCount(field, value);
  }
}

// A default Rate holds real values, so each has to be emptied. Reserve is empty already, and s2
// stays unset so that the separators are still written between the blank fields.
Rate BlankRate() {
  Rate rate;
  rate.Iso_Code = rate.Kurs_s4p7 = rate.Whgs_Nr = rate.Land_Schl = "";
  rate.Beitritts_Datum = rate.Anzahl_NKS = "";
  return rate;
}

void PutRate(tpdfKuTa& entry, const Rate& rate, std::string_view sep) {
  Put(entry.Iso_Code, rate.Iso_Code);
  Put(entry.s1, sep);
  Put(entry.Kurs_s4p7, rate.Kurs_s4p7);
  // The one separator of the entry that a caller can replace; it stands directly behind the rate
  // text.
  Put(entry.s2, rate.s2 ? std::string_view(*rate.s2) : sep);
  Put(entry.Whgs_Nr, rate.Whgs_Nr);
  Put(entry.s3, sep);
  Put(entry.Land_Schl, rate.Land_Schl);
  Put(entry.s4, sep);
  Put(entry.Beitritts_Datum, rate.Beitritts_Datum);
  Put(entry.s5, sep);
  Put(entry.Anzahl_NKS, rate.Anzahl_NKS);
  Put(entry.s6, sep);
  Put(entry.Reserve, rate.Reserve);
  Put(entry.s7, sep);
}

void PutProject(tpdfProj& entry, const Project& project, std::string_view sep) {
  Put(entry.Anwendung, project.Anwendung);
  Put(entry.s1, sep);
  Put(entry.T_P_Mode, project.T_P_Mode);
  Put(entry.s2, sep);
  Put(entry.Pref_Test, project.Pref_Test);
  Put(entry.s3, sep);
  Put(entry.Pref_Prod, project.Pref_Prod);
  Put(entry.s4, sep);
  Put(entry.DB2_SubSys, project.DB2_SubSys);
  Put(entry.s5, sep);
  PutChar(entry.Land_W, project.Land_W);
  PutChar(entry.EURO, project.EURO);
  PutChar(entry.ISIN, project.ISIN);
  PutChar(entry.Geb_Euro, project.Geb_Euro);
  PutChar(entry.HZK_Euro, project.HZK_Euro);
  PutChar(entry.Betr_Gr_Euro, project.Betr_Gr_Euro);
  PutChar(entry.Mode_Res_1, ' ');
  PutChar(entry.Mode_Res_2, ' ');
  PutChar(entry.Mode_Res_3, ' ');
  PutChar(entry.Mode_Res_4, ' ');
  Put(entry.s6, sep);
  Put(entry.StichTag_Dual, project.StichTag_Dual);
  Put(entry.s7, sep);
  Put(entry.StichTag_Euro, project.StichTag_Euro);
  Put(entry.s8, sep);
  Put(entry.StichTag_Geb_Euro, project.StichTag_Geb_Euro);
  Put(entry.s9, sep);
  Put(entry.Reserve, project.Reserve);
  Put(entry.s10, sep);
}

// Copies the first length bytes of the structure as they lie in memory; length must not exceed the
// structure's size.
template <typename FileRecord>
void Append(std::string& out, const FileRecord& record, std::size_t length = sizeof(FileRecord)) {
  const std::size_t at = out.size();
  out.resize(at + length);
  std::memcpy(out.data() + at, &record, length);
}

}  // namespace

std::string SerializeRecord(const Record& record) {
  const std::string_view sep = record.separator;
  const std::size_t nRates = std::min<std::size_t>(record.rates.size(), kKursTabEntries);
  // Needed before anything is written, because recLEN stands in the header but covers the projects
  // and the tail too.
  const std::size_t length =
      kProjsOffset + record.projects.size() * sizeof(tpdfProj) + record.tail.size();

  tpdfFile file;
  tpdfHeader& header = file.header;
  PutCount(header.recLEN, record.recLEN, length);
  Put(header.s1, record.s1 ? std::string_view(*record.s1) : sep);
  Put(header.Version, record.Version);
  Put(header.s2, sep);
  PutCount(header.nProjs, record.nProjs, record.projects.size());
  Put(header.s3, sep);
  Put(header.fLast, record.fLast);
  Put(header.s4, sep);

  Put(file.Iso_Code_Euro, record.Iso_Code_Euro);
  Put(file.s1, sep);
  Put(file.Iso_Code_Bw, record.Iso_Code_Bw);
  Put(file.s2, sep);
  Put(file.Kurs_Notierung, record.Kurs_Notierung);
  Put(file.s3, sep);
  Put(file.CpuKz, record.CpuKz);
  Put(file.s4, sep);
  Put(file.Reserve, record.Reserve);
  Put(file.s5, sep);
  PutCount(file.Ind_letzter_Eintr, record.Ind_letzter_Eintr, nRates);
  Put(file.s6, sep);
  const Rate blank = BlankRate();
  // Runs over the whole table, not just the given rates, since the table has a fixed size and the
  // projects begin behind it.
  for (std::size_t k = 0; k < kKursTabEntries; ++k) {
    PutRate(file.KursTab[k], k < nRates ? record.rates[k] : blank, sep);
  }

  std::string out;
  out.reserve(length);
  // Stops at kProjsOffset: the projects are appended one by one below, and whatever the structure
  // holds from there on is never filled.
  Append(out, file, kProjsOffset);
  for (const Project& project : record.projects) {
    tpdfProj entry;
    PutProject(entry, project, sep);
    Append(out, entry);
  }
  out += record.tail;
  return out;
}

std::string Serialize(const std::vector<Record>& records, std::string_view prefix) {
  std::string out(prefix.substr(0, kFilePrefixLength));
  // Pads a short prefix; a long one has already been cut by substr.
  out.resize(kFilePrefixLength, ' ');
  for (const Record& record : records) out += SerializeRecord(record);
  return out;
}

}  // namespace steerfile
