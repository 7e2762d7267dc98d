// The one place where the query parameters of POST /api/batch become the
// options of a batch run: each parameter is the `selvaran batch` option of
// that name (delimiter=%3B is --delimiter ";", exact=1 is --exact), read
// by the command's own parser, so that a run gives the bytes the tool
// gives. Options that name files (the input, output, summary, errors and
// steering-data files) are no parameters: the service never takes a path
// from a request.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "batch/batch_run.h"

namespace serve {

using QueryParameters = std::multimap<std::string, std::string>;

// The run's options, or the message of a parameter refused (HTTP 400).
std::variant<batch::BatchOptions, std::string> BatchOptionsOf(const QueryParameters& parameters);

}  // namespace serve
