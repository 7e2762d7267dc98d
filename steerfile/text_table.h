// Rows of cells written as left-aligned columns, each as wide as its
// widest cell.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace steerfile {

using TableRow = std::vector<std::string>;

void WriteTable(std::ostream& out, std::string_view indent, const std::vector<TableRow>& rows);

}  // namespace steerfile
