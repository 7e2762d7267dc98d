// Steering-data records for the tests of `data check` and `data show`: a
// record without faults, which each case changes in one place.
#pragma once

#include <functional>
#include <string>

#include "steerfile/steerfile.h"

namespace testsupport {

steerfile::Rate MakeRate(std::string iso, std::string kurs, std::string accession,
                         std::string nks = "2");

steerfile::Project MakeProject(const char* name, const char* dual = "19990101",
                               const char* euro = "99991231");

// Two official rates (DEM, ITL), the project of eight blanks.
steerfile::Record CleanRecord();

// The bytes of a file of the clean record changed by `change`.
std::string FileWith(const std::function<void(steerfile::Record&)>& change);

}  // namespace testsupport
