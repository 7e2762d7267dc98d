#include "handle/date_load.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "rdmirva/return_codes.h"
#include "tarvinel/initialize.h"

namespace handle {
namespace {

constexpr char kModuleName[] = "Selvaran";
constexpr char kAnyVersion[] = "  ";
constexpr char kSteeringVariable[] = "MIRVA_STEUDAT";

char PhaseOf(const tMVEBProj& proj) {
  if (proj.Land_W[0] == 'N') return '3';
  if (proj.EURO[0] == 'N') return '1';
  return '2';
}

// The service finds its file through the environment; the path is handed
// to it there for the length of one load, and the variable put back.
std::mutex environment_mutex;

}  // namespace

int16 LoadDate(const std::string& path, const ProjectName& project, const DateKey& key,
               tarvinel::LoadedData& out) {
  int16 rc;
  {
    const std::lock_guard<std::mutex> lock(environment_mutex);
    const char* before = std::getenv(kSteeringVariable);
    const std::optional<std::string> saved =
        before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    setenv(kSteeringVariable, path.c_str(), 1);
    rc = iInitializeMirva(kModuleName, kAnyVersion, project, key, &out.block);
    if (saved) {
      setenv(kSteeringVariable, saved->c_str(), 1);
    } else {
      unsetenv(kSteeringVariable);
    }
  }
  out.phase = rc == Rc0000 ? PhaseOf(out.block.Proj) : '\0';
  out.rates = rc == Rc0000 ? tarvinel::RateView(out.block) : tarvinel::RateView();
  return rc;
}

}  // namespace handle
