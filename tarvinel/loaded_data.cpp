/*
 * Loads one booking date's block through the service, then derives its phase and rate view.
 */
#include "tarvinel/loaded_data.h"

#include <cstring>

#include "rdmirva/return_codes.h"
#include "tarvinel/conversion.h"
#include "tarvinel/initialize.h"

namespace tarvinel {
namespace {

constexpr char kModuleName[] = "Tarvinel";
constexpr char kAnyVersion[] = "  ";

char PhaseOf(const tMVEBProj& proj) {
  // Land_W is tested first, so an entry with 'N' in both fields gives '3', not '1'.
  if (proj.Land_W[0] == 'N') return '3';
  if (proj.EURO[0] == 'N') return '1';
  return '2';
}

}  // namespace

void TarvinelRequest(const DateKey& key, tMVSB& request, const char* application) {
  BuildMirvaRequest(kModuleName, kAnyVersion, application, key, request);
}

int16 PreparePhase(int16 rc, LoadedData& out) {
  out.phase = rc == Rc0000 ? PhaseOf(out.block.Proj) : '\0';
  return rc;
}

int16 PrepareLoaded(int16 rc, LoadedData& out) {
  // A failed load gets an empty view, so no earlier load's rates remain in out.
  out.rates = rc == Rc0000 ? RateView(out.block) : RateView();
  return PreparePhase(rc, out);
}

int16 LoadSteeringData(const SteeringSource& source, const DateKey& key, LoadedData& out,
                       const char* application) {
  // The service call is an argument, so the block is filled before PrepareLoaded reads it.
  return PrepareLoaded(
      iInitializeMirva(source, kModuleName, kAnyVersion, application, key, &out.block), out);
}

}  // namespace tarvinel
