// POST /api/convert: one conversion as a JSON object, or many as an array.
//
//   {"amount": "100", "from": "DEM", "to": "EUR", "date": "2001-01-01",
//    "rounding": "half-away", "engine": "exact"}
//   -> {"amount": "51.13", "currency": "EUR", "round_diff": "-0.0000001118",
//       "phase": "2", "code": 0}
//
// amount and the optional rate_from and rate_to are decimal texts (JSON
// numbers are taken as written); date is YYYY-MM-DD or YYYYMMDD, absent or
// empty for today; engine "exact" (the default, the legal result) or
// "double" (TARVINEL's texts). A conversion that fails gives its code and
// message: {"code": 463, "name": "...", "message": "...", "amount": null,...}.
#pragma once

#include <string>
#include <string_view>

#include "rdmirva/service.h"

namespace serve {

struct ApiReply {
  int status = 200;  // 200; 400 a malformed request; 422 a conversion failed
  std::string body;  // JSON
};

// An array in, an array out, in the same order; 422 when any element's
// conversion failed (each element says its own result), 400 when any
// element is malformed (nothing converted).
ApiReply ConvertRequest(std::string_view body, const SteeringSource& source);

// {"message": "..."} as a body.
std::string ErrorBody(std::string_view message);

}  // namespace serve
