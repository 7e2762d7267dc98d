// The requests of `selvaran serve` that carry bytes from a client: the
// ledger sample of /api/detect and the body of /api/convert. The first
// input byte picks which and, for detection, where the tail begins.
//
// Properties: every answer is well-formed JSON; a conversion request gets
// 200, 400 or 422, and 200 or 422 only for a JSON body.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "rdmirva/service.h"
#include "serve/convert_api.h"
#include "serve/json_request.h"
#include "serve/ledger_sniff.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t setting = data[0];
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((setting & 1) == 0) {
    const std::size_t tail = (setting >> 1) % (body.size() + 1);
    const std::string reply =
        serve::DetectLedger(body.substr(0, body.size() - tail), body.substr(body.size() - tail));
    FUZZ_CHECK(nlohmann::json::accept(reply));
    return 0;
  }
  // No steering file: a conversion that gets that far fails with the load's code.
  const serve::ApiReply reply =
      serve::ConvertRequest(body, SteeringSource{"/nonexistent/MIRVA.DAT", SystemTime});
  FUZZ_CHECK(nlohmann::json::accept(reply.body));
  FUZZ_CHECK(reply.status == 200 || reply.status == 400 || reply.status == 422);
  std::string error;
  if (reply.status != 400) FUZZ_CHECK(serve::ParseJsonKeepingNumbers(body, error).has_value());
  return 0;
}
