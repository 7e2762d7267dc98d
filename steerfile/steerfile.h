// Writes steering-data files byte for byte from a plain model: one Record
// per file record, with its rate entries and project entries. Every text is
// padded with blanks or cut to the width of its field; counts the caller
// does not give are computed from the model.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace steerfile {

// One rate entry (tpdfKuTa).
struct Rate {
  std::string Iso_Code = "DEM";
  std::string Kurs_s4p7 = "+00019558300";
  std::string Whgs_Nr = "276";
  std::string Land_Schl = "276";
  std::string Beitritts_Datum = "19990101";
  std::string Anzahl_NKS = "2";
  std::string Reserve;
  std::optional<std::string> s2;  // the entry's s2; default: the record's separator
};

// One project entry (tpdfProj).
struct Project {
  std::string Anwendung = "        ";
  std::string T_P_Mode = "P";
  std::string Pref_Test, Pref_Prod, DB2_SubSys;
  char Land_W = 'J', EURO = 'J', ISIN = 'N', Geb_Euro = 'N', HZK_Euro = 'N', Betr_Gr_Euro = 'N';
  std::string StichTag_Dual = "19990101", StichTag_Euro = "20020101",
              StichTag_Geb_Euro = "20010101";
  std::string Reserve;
};

// One record (tpdfFile): header, own fields, the 50-entry rate table and
// the project entries.
struct Record {
  std::string Version = "01";
  // The two bytes of every separator field; the header's s1 defines the set.
  std::string separator = ";;";
  std::optional<std::string> s1;  // the header's s1; default: separator
  std::string Iso_Code_Euro = "EUR", Iso_Code_Bw = "DEM", Kurs_Notierung = "M", CpuKz = "X";
  std::string Reserve;
  std::vector<Rate> rates;  // the first 50; the rest of the table is blank entries
  std::vector<Project> projects;
  // Raw texts of the counts; default: recLEN the bytes the record is written
  // with, nProjs the entries given, Ind_letzter_Eintr the rates given.
  std::optional<std::string> recLEN, nProjs, Ind_letzter_Eintr;
  std::string fLast = "J";
  // Bytes written behind the project entries, inside the record (so they
  // count in the computed recLEN).
  std::string tail;
};

// The bytes of one record.
std::string SerializeRecord(const Record& record);

// The whole file: the prefix, padded or cut to its 10 bytes, and the records.
std::string Serialize(const std::vector<Record>& records, std::string_view prefix = "MIRVA-DAT ");

}  // namespace steerfile
