// Writes the steering data the installed hosts convert on: the Mark and the
// Lira (no minor unit) with their fixed rates, the dual period from
// 1999-01-01 to the end of 2001.
#include <cstdio>
#include <fstream>

#include "steerfile/steerfile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  steerfile::Rate dem;  // 1.95583 per euro, two decimals
  steerfile::Rate itl;
  itl.Iso_Code = "ITL";
  itl.Kurs_s4p7 = "+19362700000";
  itl.Anzahl_NKS = "0";
  steerfile::Record record;
  record.rates = {dem, itl};
  steerfile::Project project;
  project.StichTag_Dual = "19990101";
  project.StichTag_Euro = "20020101";
  record.projects = {project};
  std::ofstream out(argv[1], std::ios::binary);
  out << steerfile::Serialize({record});
  return out ? 0 : 1;
}
