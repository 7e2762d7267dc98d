// Texts as JSON string literals.
#pragma once

#include <string>
#include <string_view>

namespace text {

// How bytes from 0x80 on and control characters are written.
struct JsonForm {
  // Line feed and tab as \n and \t (else \u000a, \u0009 as every other
  // control character).
  bool short_escapes = true;
  // Bytes that are no well-formed UTF-8 become U+FFFD (texts from a
  // ledger); else every byte from 0x80 on passes as it is (file names,
  // taken as UTF-8).
  bool replace_malformed = false;
};

// Appends the text in double quotes with '"', '\' and control characters
// escaped.
void AppendJsonString(std::string& out, std::string_view text, const JsonForm& form = {});
std::string JsonString(std::string_view text, const JsonForm& form = {});

}  // namespace text
