// Writes the steering-data file the C host test converts on.
#include <cstdio>
#include <fstream>

#include "steerfile/steerfile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  steerfile::Record record;
  // Stays at the defaults of steerfile::Rate; only the second rate is set here.
  steerfile::Rate dem;
  steerfile::Rate itl;
  itl.Iso_Code = "ITL";
  itl.Kurs_s4p7 = "+19362700000";
  itl.Anzahl_NKS = "0";
  record.rates = {dem, itl};
  steerfile::Project project;
  project.StichTag_Dual = "19990101";
  project.StichTag_Euro = "20020101";
  record.projects = {project};
  // Binary mode keeps the serialized bytes unchanged, and the temporary stream closes at the end
  // of the statement, before main returns.
  std::ofstream(argv[1], std::ios::binary) << steerfile::Serialize({record});
  return 0;
}
