// Building the blocks the service and the reader take, and looking at the
// bytes they leave.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "rdmirva/reader.h"
#include "rdmirva/records.h"
#include "steerfile/steerfile.h"
#include "tests/support/test_stream.h"

namespace rdmirva_test {

// The bytes of a field or record, NULs included.
template <typename T>
std::string Bytes(const T& field) {
  return std::string(reinterpret_cast<const char*>(&field), sizeof field);
}

// text at the start of the field, NULs behind it.
template <typename T>
void SetBytes(T& field, std::string_view text) {
  std::memset(&field, 0, sizeof field);
  std::memcpy(&field, text.data(), std::min(sizeof field, text.size()));
}

// A request as the conversion entry builds it, asking for a record version
// and an application; the booking date is one in the dual phase of the
// writer's default key dates.
inline tMVSB Request(std::string_view version = "  ", std::string_view name = "        ",
                     std::string_view date = "20010615") {
  tMVSB sb;
  std::memset(&sb, 0, sizeof sb);
  SetBytes(sb.SBF.Version, "01");
  SetBytes(sb.SBF.Fkt_Gruppe, "F601");
  SetBytes(sb.SBF.Fkt_Einzel, "0001");
  SetBytes(sb.SBF.Funk_Erw, "        ");
  SetBytes(sb.SBF.ModulName, "Tarvinel");
  SetBytes(sb._EIN.Version_EB, version);
  SetBytes(sb._EIN.Anw_Name, name);
  SetBytes(sb._EIN.Buch_Datum, date);
  return sb;
}

// A rate entry with its own code, rate and accession date.
inline steerfile::Rate MakeRate(std::string iso, std::string kurs, std::string date = "19990101") {
  steerfile::Rate rate;
  rate.Iso_Code = std::move(iso);
  rate.Kurs_s4p7 = std::move(kurs);
  rate.Beitritts_Datum = std::move(date);
  return rate;
}

// A project named name, told apart from others by Pref_Test.
inline steerfile::Project MakeProject(std::string name, std::string pref_test = "") {
  steerfile::Project project;
  project.Anwendung = std::move(name);
  project.Pref_Test = std::move(pref_test);
  return project;
}

// A record of the version with one project of eight blanks and two rates.
inline steerfile::Record MakeRecord(std::string version = "01") {
  steerfile::Record record;
  record.Version = std::move(version);
  record.rates = {MakeRate("BEF", "+00403399000"), MakeRate("DEM", "+00019558300")};
  record.projects = {steerfile::Project{}};
  return record;
}

struct ReadOutcome {
  int32 rc = 0;
  tMVEB eb;
  bool closed = false;
};

// Reads bytes for sb into a result block filled with fill beforehand, so
// that the bytes the reader leaves alone show.
inline ReadOutcome ReadBytes(const std::string& bytes, const tMVSB& sb, unsigned char fill = 'Q',
                             std::optional<long> claimed_size = std::nullopt) {
  ReadOutcome out;
  std::memset(&out.eb, fill, sizeof out.eb);
  testsupport::StreamProbe probe;
  std::FILE* fp = testsupport::OpenTestStream(bytes, &probe, claimed_size);
  out.rc = ReadPDFromFile(fp, &sb, &out.eb);
  out.closed = probe.closed;
  return out;
}

}  // namespace rdmirva_test
