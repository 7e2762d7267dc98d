/*
 * Prints rows as aligned columns in two passes, first measuring the widest cell of each column in
 * bytes, then writing; rows may differ in length.
 */
#include "steerfile/text_table.h"

#include <algorithm>

namespace steerfile {

void WriteTable(std::ostream& out, std::string_view indent, const std::vector<TableRow>& rows) {
  constexpr std::string_view kGap = "  ";
  std::vector<std::size_t> widths;
  for (const TableRow& row : rows) {
    if (widths.size() < row.size()) widths.resize(row.size(), 0);
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  for (const TableRow& row : rows) {
    std::string line(indent);
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) line += kGap;
      line += row[i];
      // The last cell of a row is not padded, so padding leaves no trailing blanks.
      if (i + 1 < row.size()) line.append(widths[i] - row[i].size(), ' ');
    }
    out << line << '\n';
  }
}

}  // namespace steerfile
