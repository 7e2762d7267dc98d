#include "serve/code_table.h"

#include <nlohmann/json.hpp>

#include "batch/row_codes.h"
#include "rdmirva/return_codes.h"

namespace serve {

std::string CodeTableJson() {
  nlohmann::json table = nlohmann::json::array();
  for (const ReturnCodeInfo& info : kReturnCodes) {
    table.push_back({{"code", info.code}, {"name", info.name}, {"meaning", info.meaning}});
  }
  for (const batch::RowCodeInfo& info : batch::kRowCodes) {
    table.push_back({{"code", info.code}, {"name", info.name}, {"meaning", info.meaning}});
  }
  return table.dump() + "\n";
}

}  // namespace serve
