/*
 * Fills the service's request block from the caller's texts and runs the steering-data service on
 * it, returning the service's code as 16 bits.
 */
#include "tarvinel/initialize.h"

#include <cstring>

#include "rdmirva/field.h"

void BuildMirvaRequest(const char* cModName, const char* cEbVers, const char* cAppName,
                       const char* cBookDate, tMVSB& MV_SB) {
  ClearRecord(MV_SB);
  SetField(MV_SB.SBF.Version, "01");
  SetField(MV_SB.SBF.Fkt_Gruppe, "F601");
  SetField(MV_SB.SBF.Fkt_Einzel, "0001");
  // The last byte stays as ClearRecord left it.
  std::memset(MV_SB.SBF.Funk_Erw, ' ', sizeof MV_SB.SBF.Funk_Erw - 1);
  // The texts are copied with their terminators, never beyond their fields.
  std::strncpy(MV_SB.SBF.ModulName, cModName, sizeof MV_SB.SBF.ModulName - 1);
  std::strncpy(MV_SB._EIN.Version_EB, cEbVers, sizeof MV_SB._EIN.Version_EB - 1);
  std::strncpy(MV_SB._EIN.Anw_Name, cAppName, sizeof MV_SB._EIN.Anw_Name - 1);
  // Copies the whole field without looking for a terminator, so cBookDate must have that many
  // readable bytes; no NUL is added.
  std::memcpy(&MV_SB._EIN.Buch_Datum, cBookDate, sizeof MV_SB._EIN.Buch_Datum);
}

int16 iInitializeMirva(const SteeringSource& source, const char* cModName, const char* cEbVers,
                       const char* cAppName, const char* cBookDate, tMVEB* MV_EB) {
  tMVSB MV_SB;
  tDummy MV_VB{};
  BuildMirvaRequest(cModName, cEbVers, cAppName, cBookDate, MV_SB);
  return static_cast<int16>(MV_LesenMirvaDatenAusQuelle(&MV_SB, &MV_VB, MV_EB, source));
}
