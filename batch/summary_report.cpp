/*
 * Renders a finished Summary as text lines and as a JSON object, leaving it unchanged. Both walk
 * the failures in code order and take the pairs from SortedPairs and SortedAudit, so the order of
 * the hash maps does not show. Currency codes are raw ledger bytes and are escaped for each
 * format, by Printable for text and AppendJsonString for JSON. The parts on missing rates, rows
 * beyond a double and the audit appear only when the summary has them.
 */
#include "batch/summary_report.h"

#include "rdmirva/row_codes.h"
#include "text/byte_quote.h"
#include "text/json_string.h"

namespace batch {
namespace {

// A code from the ledger for a terminal: printable ASCII as it is, any
// other byte as \xNN.
std::string Printable(const std::string& code) {
  std::string out;
  text::AppendEscaped(out, code, text::ByteEscapes::kHex, '\0');
  return out;
}

// A JSON string of any bytes: well-formed UTF-8 kept, control characters
// escaped, every other byte replaced by U+FFFD.
void AppendJsonString(std::string& out, const std::string& code) {
  text::AppendJsonString(out, code, {.short_escapes = false, .replace_malformed = true});
}

// "1, 4 and more": the first lines kept of rows counted.
std::string LineList(const std::vector<int64>& lines, std::uint64_t rows) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(lines[i]);
  }
  // Twelve rows with ten lines kept end in "and more"; ten rows with ten lines do not.
  if (rows > lines.size()) text += " and more";
  return text;
}

// "; lines 4, 9" or "; line 4", with "and more" where the summary kept
// the first ten only; "" when it kept none.
std::string LinesText(const Summary& summary, int32 code) {
  const auto found = summary.failed_lines.find(code);
  if (found == summary.failed_lines.end() || found->second.empty()) return "";
  const std::vector<int64>& lines = found->second;
  // at() throws for a code that has lines but no count; Summary::Fail and Summary::Merge fill both
  // maps together.
  return (lines.size() == 1 ? "; line " : "; lines ") + LineList(lines, summary.failures.at(code));
}

// "no market rate for USD at 2024-01-01 (line 4): give it in a rate_to
// column (--rate-to-column names another)".
std::string MissingRateText(const MissingRate& rate) {
  const char* column = rate.source ? "rate_from" : "rate_to";
  const char* option = rate.source ? "--rate-from-column" : "--rate-to-column";
  return "no market rate for " + Printable(rate.currency) + " at " + rate.date + " (line " +
         std::to_string(rate.line) + "): give it in a " + column + " column (" + option +
         " names another)";
}

void AppendAuditJson(std::string& json, const Summary& summary) {
  const std::vector<AuditReport> audit = SortedAudit(summary);
  AuditCounts total;
  // The pairs are built aside because the totals precede them in the object and are known only
  // after the loop.
  std::string pairs;
  // The first pair gets a bare line break and later ones a comma before it, so no comma trails;
  // SummaryJson builds its arrays the same way.
  const char* separator = "\n      ";
  for (const AuditReport& pair : audit) {
    total.rows += pair.counts.rows;
    total.differing += pair.counts.differing;
    pairs += separator;
    pairs += "{\"from\": ";
    AppendJsonString(pairs, pair.from);
    pairs += ", \"to\": ";
    AppendJsonString(pairs, pair.to);
    pairs += ", \"rows\": " + std::to_string(pair.counts.rows) +
             ", \"differing\": " + std::to_string(pair.counts.differing) + "}";
    separator = ",\n      ";
  }
  // Starts with a comma because it continues the object SummaryJson has open; the caller closes
  // that object.
  json += ",\n  \"audit\": {\"rows\": " + std::to_string(total.rows) +
          ", \"differing\": " + std::to_string(total.differing) + ", \"pairs\": [" + pairs +
          "\n    ]}";
}

}  // namespace

std::string SummaryText(const Summary& summary) {
  std::string text = "rows read " + std::to_string(summary.rows_read) + ", converted " +
                     std::to_string(summary.rows_converted) + ", failed " +
                     std::to_string(summary.rows_failed()) + "\n";
  for (const auto& [code, rows] : summary.failures) {
    text += "failed " + std::to_string(code) + " " + RowCodeName(code) + ": " +
            std::to_string(rows) + " rows, " + RowCodeMeaning(code) + LinesText(summary, code) +
            "\n";
    // Only this code gets advice and a list of rates. The list holds distinct rates up to
    // kMissingRatesKept, so it can be shorter than the number of failed rows suggests.
    if (code == Rc02_MarktKursNull) {
      text +=
          "  a currency without a fixed rate at the row's date needs its market rate "
          "(--rate-from-column, --rate-to-column); balances dated before an accession convert "
          "with --date of the changeover day\n";
      for (const MissingRate& rate : summary.missing_rates) {
        text += "  " + MissingRateText(rate) + "\n";
      }
    }
  }
  for (const PairReport& pair : SortedPairs(summary)) {
    const PairTotals& t = *pair.totals;
    text += "pair " + Printable(pair.from) + " -> " + Printable(pair.to) + ": " +
            std::to_string(t.rows) + " rows, amount " + t.amount.ToString() + ", converted " +
            t.converted.ToString() + ", round_diff " + t.round_diff.ToString();
    // Both optionals are read after testing only the first, so whoever sets converted_at_once has
    // to set rounding_difference too. The JSON tests each by itself.
    if (t.converted_at_once) {
      text += ", converted at once " + *t.converted_at_once + ", rounding difference " +
              *t.rounding_difference;
    }
    text += "\n";
  }
  if (summary.beyond_double > 0) {
    text += "beyond a double: " + std::to_string(summary.beyond_double) +
            " rows count 2^53 minor units or more, where the double arithmetic can miss the "
            "last unit; " +
            (summary.beyond_double_lines.size() == 1 ? "line " : "lines ") +
            LineList(summary.beyond_double_lines, summary.beyond_double) +
            "; the default exact arithmetic (without --double) converts them exactly\n";
  }
  if (!summary.how.empty()) text += summary.how + "\n";
  // Without an audit the text ends here. An audit in which no row reached both paths still gets
  // its line, with zeros.
  if (!summary.audited) return text;
  const std::vector<AuditReport> audit = SortedAudit(summary);
  AuditCounts total;
  // The totals cover all audited pairs, including those the loop below leaves out because nothing
  // differs.
  for (const AuditReport& pair : audit) {
    total.rows += pair.counts.rows;
    total.differing += pair.counts.differing;
  }
  text += "audit: " + std::to_string(total.rows) + " rows through both paths, " +
          std::to_string(total.differing) + " differ\n";
  for (const AuditReport& pair : audit) {
    if (pair.counts.differing == 0) continue;
    text += "audit " + Printable(pair.from) + " -> " + Printable(pair.to) + ": " +
            std::to_string(pair.counts.rows) + " rows, " + std::to_string(pair.counts.differing) +
            " differ\n";
  }
  return text;
}

std::string SummaryJson(const Summary& summary) {
  std::string json = "{\n";
  // This optional key comes first in the object and so brings its comma after it; the optional
  // ones at the end bring theirs in front.
  if (!summary.how.empty()) {
    json += "  \"run\": ";
    AppendJsonString(json, summary.how);
    json += ",\n";
  }
  json += "  \"rows_read\": " + std::to_string(summary.rows_read) +
          ",\n  \"rows_converted\": " + std::to_string(summary.rows_converted) +
          ",\n  \"rows_failed\": " + std::to_string(summary.rows_failed()) + ",\n  \"failures\": [";
  const char* separator = "\n    ";
  for (const auto& [code, rows] : summary.failures) {
    json += separator;
    json += "{\"code\": " + std::to_string(code) + ", \"name\": ";
    AppendJsonString(json, RowCodeName(code));
    json += ", \"meaning\": ";
    AppendJsonString(json, RowCodeMeaning(code));
    json += ", \"rows\": " + std::to_string(rows) + ", \"first_lines\": [";
    const char* comma = "";
    // A code without kept lines still gets first_lines, as an empty array, so readers can rely on
    // the key.
    if (const auto lines = summary.failed_lines.find(code); lines != summary.failed_lines.end()) {
      for (const int64 line : lines->second) {
        json += comma + std::to_string(line);
        comma = ", ";
      }
    }
    json += "]";
    // Readers have to treat missing_rates as optional even for this code: it is left out when no
    // rate was noted.
    if (code == Rc02_MarktKursNull && !summary.missing_rates.empty()) {
      json += ", \"missing_rates\": [";
      comma = "";
      for (const MissingRate& rate : summary.missing_rates) {
        json += comma;
        json += "{\"currency\": ";
        AppendJsonString(json, rate.currency);
        json += ", \"date\": \"" + rate.date + "\", \"column\": \"" +
                (rate.source ? "rate_from" : "rate_to") +
                "\", \"line\": " + std::to_string(rate.line) + ", \"message\": ";
        AppendJsonString(json, MissingRateText(rate));
        json += "}";
        comma = ", ";
      }
      json += "]";
    }
    json += "}";
    separator = ",\n    ";
  }
  // With no failures the array closes at once as "[]"; otherwise the bracket goes on a line of its
  // own. The pairs array below does the same.
  json += summary.failures.empty() ? "],\n  \"pairs\": [" : "\n  ],\n  \"pairs\": [";
  separator = "\n    ";
  const auto pairs = SortedPairs(summary);
  for (const PairReport& pair : pairs) {
    const PairTotals& t = *pair.totals;
    json += separator;
    json += "{\"from\": ";
    AppendJsonString(json, pair.from);
    json += ", \"to\": ";
    AppendJsonString(json, pair.to);
    // The last two values are a quoted decimal or a bare null, which keeps a sum that was not
    // worked out apart from one of zero.
    json += ", \"rows\": " + std::to_string(t.rows) + ", \"amount\": \"" + t.amount.ToString() +
            "\", \"converted\": \"" + t.converted.ToString() + "\", \"round_diff\": \"" +
            t.round_diff.ToString() + "\", \"converted_at_once\": " +
            (t.converted_at_once ? "\"" + *t.converted_at_once + "\"" : std::string("null")) +
            ", \"rounding_difference\": " +
            (t.rounding_difference ? "\"" + *t.rounding_difference + "\"" : std::string("null")) +
            "}";
    separator = ",\n    ";
  }
  // No comma follows the pairs, since either, both or neither of the sections below may come and
  // each writes its own.
  json += pairs.empty() ? "]" : "\n  ]";
  if (summary.beyond_double > 0) {
    json +=
        ",\n  \"beyond_double_precision\": {\"rows\": " + std::to_string(summary.beyond_double) +
        ", \"first_lines\": [";
    const char* comma = "";
    // These are only the first lines, up to kBeyondDoubleLinesKept; unlike the text, the JSON has
    // no "and more", and a reader compares their number with rows.
    for (const int64 line : summary.beyond_double_lines) {
      json += comma + std::to_string(line);
      comma = ", ";
    }
    json += "]}";
  }
  if (summary.audited) AppendAuditJson(json, summary);
  json += "\n}\n";
  return json;
}

}  // namespace batch
