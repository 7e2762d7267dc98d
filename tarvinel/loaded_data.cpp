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
  if (proj.Land_W[0] == 'N') return '3';
  if (proj.EURO[0] == 'N') return '1';
  return '2';
}

}  // namespace

void TarvinelRequest(const DateKey& key, tMVSB& request, const char* application) {
  BuildMirvaRequest(kModuleName, kAnyVersion, application, key, request);
}

int16 PrepareLoaded(int16 rc, LoadedData& out) {
  out.phase = rc == Rc0000 ? PhaseOf(out.block.Proj) : '\0';
  out.rates = rc == Rc0000 ? RateView(out.block) : RateView();
  return rc;
}

int16 LoadSteeringData(const SteeringSource& source, const DateKey& key, LoadedData& out,
                       const char* application) {
  return PrepareLoaded(
      iInitializeMirva(source, kModuleName, kAnyVersion, application, key, &out.block), out);
}

int16 ConvertLoaded(const LoadedData& data, const char* ISO_in, double dAmount, const char* ISO_out,
                    double drate1, double drate2, char* amount_out, char* round_diff) {
  return ConvertAmount(data.rates, ISO_in, dAmount, ISO_out, drate1, drate2, amount_out,
                       round_diff);
}

}  // namespace tarvinel
