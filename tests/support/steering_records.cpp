/*
 * Builds steering-file records in memory and turns them into file bytes. FileWith starts from a
 * fresh CleanRecord, assembled with MakeRate and MakeProject, lets the caller's function edit it,
 * and only then serializes it, so one case's change never reaches another.
 */
#include "tests/support/steering_records.h"

#include <utility>

namespace testsupport {

steerfile::Rate MakeRate(std::string iso, std::string kurs, std::string accession,
                         std::string nks) {
  steerfile::Rate rate;
  rate.Iso_Code = std::move(iso);
  rate.Kurs_s4p7 = std::move(kurs);
  rate.Beitritts_Datum = std::move(accession);
  rate.Anzahl_NKS = std::move(nks);
  return rate;
}

steerfile::Project MakeProject(const char* name, const char* dual, const char* euro) {
  steerfile::Project project;
  project.Anwendung = name;
  project.StichTag_Dual = dual;
  project.StichTag_Euro = euro;
  // Follows the dual date, so a caller passing another `dual` moves both fields together.
  project.StichTag_Geb_Euro = dual;
  return project;
}

steerfile::Record CleanRecord() {
  steerfile::Record record;
  record.rates = {MakeRate("DEM", "+00019558300", "19990101"),
                  MakeRate("ITL", "+19362700000", "19990101", "0")};
  record.projects = {MakeProject("        ")};
  return record;
}

std::string FileWith(const std::function<void(steerfile::Record&)>& change) {
  steerfile::Record record = CleanRecord();
  change(record);
  return steerfile::Serialize({record});
}

}  // namespace testsupport
