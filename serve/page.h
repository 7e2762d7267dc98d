// The page at GET /: serve/page/index.html, built into the tool.
#pragma once

#include <string_view>

namespace serve {

std::string_view PageHtml();

}  // namespace serve
