#include "batch/summary_report.h"

#include <cstdio>

#include "batch/row_codes.h"

namespace batch {
namespace {

// A code from the ledger for a terminal: printable ASCII as it is, any
// other byte as \xNN.
std::string Printable(const std::string& code) {
  std::string text;
  for (const char c : code) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      text.push_back(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text.append(escaped);
    }
  }
  return text;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // bounds of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
  }
  return length;
}

// A JSON string of any bytes: well-formed UTF-8 kept, control characters
// escaped, every other byte replaced by U+FFFD.
void AppendJsonString(std::string& out, const std::string& text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
      ++i;
    } else if (b < 0x20) {
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out.append(escaped);
      ++i;
    } else if (b < 0x80) {
      out.push_back(c);
      ++i;
    } else if (const std::size_t n = Utf8SequenceLength(text, i); n != 0) {
      out.append(text, i, n);
      i += n;
    } else {
      out.append("\\ufffd");
      ++i;
    }
  }
  out.push_back('"');
}

void AppendAuditJson(std::string& json, const Summary& summary) {
  const std::vector<AuditReport> audit = SortedAudit(summary);
  AuditCounts total;
  std::string pairs;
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
            std::to_string(rows) + " rows\n";
  }
  for (const PairReport& pair : SortedPairs(summary)) {
    const PairTotals& t = *pair.totals;
    text += "pair " + Printable(pair.from) + " -> " + Printable(pair.to) + ": " +
            std::to_string(t.rows) + " rows, amount " + t.amount.ToString() + ", converted " +
            t.converted.ToString() + ", round_diff " + t.round_diff.ToString() + "\n";
  }
  if (!summary.audited) return text;
  const std::vector<AuditReport> audit = SortedAudit(summary);
  AuditCounts total;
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
  std::string json = "{\n  \"rows_read\": " + std::to_string(summary.rows_read) +
                     ",\n  \"rows_converted\": " + std::to_string(summary.rows_converted) +
                     ",\n  \"rows_failed\": " + std::to_string(summary.rows_failed()) +
                     ",\n  \"failures\": [";
  const char* separator = "\n    ";
  for (const auto& [code, rows] : summary.failures) {
    json += separator;
    json += "{\"code\": " + std::to_string(code) + ", \"name\": ";
    AppendJsonString(json, RowCodeName(code));
    json += ", \"rows\": " + std::to_string(rows) + "}";
    separator = ",\n    ";
  }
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
    json += ", \"rows\": " + std::to_string(t.rows) + ", \"amount\": \"" + t.amount.ToString() +
            "\", \"converted\": \"" + t.converted.ToString() + "\", \"round_diff\": \"" +
            t.round_diff.ToString() + "\"}";
    separator = ",\n    ";
  }
  json += pairs.empty() ? "]" : "\n  ]";
  if (summary.audited) AppendAuditJson(json, summary);
  json += "\n}\n";
  return json;
}

}  // namespace batch
