// Which of the delimiters spreadsheets and ERP systems export a ledger's
// lines are split by, for the batch run (its header line) and the web
// page's guess (the first lines of a file, report titles included).
#pragma once

#include <span>
#include <string_view>

namespace batch {

// The candidates, in the order that wins a tie.
inline constexpr char kDelimiterCandidates[] = {',', ';', '\t', '|'};

// The candidate, never the decimal character or the thousands separator,
// that splits the most of the lines into the same number of fields above
// one (a title line above the header does not decide), then the one
// standing most often outside quotes; ',' (';' when ',' is the decimal
// character) when none stands. Empty lines do not count.
char ChooseDelimiter(std::span<const std::string_view> lines, char decimal = '.',
                     std::string_view thousands = {});

}  // namespace batch
