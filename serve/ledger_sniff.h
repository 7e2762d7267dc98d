// POST /api/detect: what the page shows of a ledger before it is converted.
// From the first bytes of the file (and, for a large one, its last ones)
// it guesses the options an export needs: the encoding, the delimiter, the
// decimal character and thousands separator, the date format, the lines
// above the header and the totals rows at the end, and the amount,
// currency and date columns; and it returns the first rows as a table.
// Guesses only: the user confirms or changes each before converting.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace serve {

// head: the first bytes of the file; tail: its last bytes when head does
// not reach the end (else empty). A JSON object:
//   {"encoding": "UTF-8", "bom": true, "refused": null, "delimiter": ";",
//    "decimal": ",", "thousands": ".", "date_format": "%d.%m.%Y",
//    "skip_rows": 1, "skip_footer": 1, "header": [...], "rows": [[...]],
//    "columns": {"amount": "...", "from": "...", "date": "..."}}
// Texts are UTF-8 as the guessed encoding reads them. refused says why
// the file cannot be converted as it is (UTF-16 and UTF-32).
// An encoding name iconv takes.
bool IsKnownEncoding(const std::string& name);

// The user's choice of delimiter or encoding, when given, replaces the guess.
struct DetectChoices {
  std::optional<char> delimiter;
  std::optional<std::string> encoding;
};

std::string DetectLedger(std::string_view head, std::string_view tail,
                         const DetectChoices& choices = {});

}  // namespace serve
