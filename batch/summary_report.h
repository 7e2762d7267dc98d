// The summary of a run as text for standard error and as JSON for a file.
//
// Text, one line each:
//   rows read 1000, converted 990, failed 10
//   failed 463 Rc02_MarktKursNull: 7 rows
//   pair DEM -> EUR: 500 rows, amount 12345.67, converted 6312.34, round_diff -0.0000001118
//
// JSON, an object:
//   {"rows_read": 1000, "rows_converted": 990, "rows_failed": 10,
//    "failures": [{"code": 463, "name": "Rc02_MarktKursNull", "rows": 7}],
//    "pairs": [{"from": "DEM", "to": "EUR", "rows": 500, "amount": "12345.67",
//               "converted": "6312.34", "round_diff": "-0.0000001118"}]}
// The totals are strings holding exact plain decimals, so that no reader
// rounds them to a double. Pairs are those of converted rows, in the byte
// order of their codes; their totals cover the converted rows only.
//
// An audit (--audit) adds the rows that reached both conversions and those
// where the code or the converted amount differs; the text names the pairs
// with differing rows, the JSON every audited pair:
//   audit: 990 rows through both paths, 3 differ
//   audit DEM -> EUR: 500 rows, 2 differ
//   "audit": {"rows": 990, "differing": 3,
//             "pairs": [{"from": "DEM", "to": "EUR", "rows": 500, "differing": 2}]}
//
// Rows the double arithmetic converted at 2^53 minor units or more, where
// a double no longer holds every unit, add a line to the text and a key to
// the JSON (neither when there are none):
//   beyond a double: 1 rows count 2^53 minor units or more, ...; line 2; ...
//   "beyond_double_precision": {"rows": 1, "first_lines": [2]}
#pragma once

#include <string>

#include "batch/summary.h"

namespace batch {

std::string SummaryText(const Summary& summary);
std::string SummaryJson(const Summary& summary);

}  // namespace batch
