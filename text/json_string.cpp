/*
 * Writes a text as a JSON string literal in one pass over its bytes. Where the form asks for it,
 * bytes from 0x80 on go through a UTF-8 check that copies a well-formed sequence whole and
 * replaces anything else byte by byte.
 */
#include "text/json_string.h"

namespace text {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;

// The length of the well-formed UTF-8 sequence at text[i], or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // bounds of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    // A smaller second byte would spell a code point below U+0800, which has a shorter form; 0xf0
    // has the same rule below.
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    // Anything higher lies beyond U+10FFFF.
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // Must precede the reads below, which would otherwise run past the end of a cut sequence.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
  }
  return length;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text, const JsonForm& form) {
  constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (form.short_escapes && c == '\n') {
      out += "\\n";
    } else if (form.short_escapes && c == '\t') {
      out += "\\t";
    } else if (byte < kFirstPrintable) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xf]);
    } else if (byte >= 0x80 && form.replace_malformed) {
      if (const std::size_t n = Utf8SequenceLength(text, i); n != 0) {
        out.append(text, i, n);
        i += n;
        continue;
      }
      // Only this one byte is given up, and the scan resumes at the next, which may start a good
      // sequence.
      out += "\\ufffd";
    } else {
      out.push_back(c);
    }
    ++i;
  }
  out.push_back('"');
}

std::string JsonString(std::string_view text, const JsonForm& form) {
  std::string out;
  AppendJsonString(out, text, form);
  return out;
}

}  // namespace text
