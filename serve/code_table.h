// GET /api/codes: every result code a conversion or a batch row can get,
// with its name and meaning, for the page to say what a failed row means.
#pragma once

#include <string>

namespace serve {

// [{"code": 463, "name": "Rc02_MarktKursNull", "meaning": "..."}, ...]
std::string CodeTableJson();

}  // namespace serve
