/*
 * Joins the conversion return codes and, after them, the batch row codes into one JSON array, both
 * with the same three keys, so one lookup by code serves both.
 */
#include "serve/code_table.h"

#include <nlohmann/json.hpp>

#include "rdmirva/return_codes.h"
#include "rdmirva/row_codes.h"
#include "serve/json_request.h"

namespace serve {

std::string CodeTableJson() {
  nlohmann::json table = nlohmann::json::array();
  for (const ReturnCodeInfo& info : kReturnCodes) {
    table.push_back({{"code", info.code}, {"name", info.name}, {"meaning", info.meaning}});
  }
  for (const RowCodeInfo& info : kRowCodes) {
    table.push_back({{"code", info.code}, {"name", info.name}, {"meaning", info.meaning}});
  }
  return JsonText(table);
}

}  // namespace serve
