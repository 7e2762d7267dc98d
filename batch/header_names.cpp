/*
 * Brings header fields into UTF-8 through iconv and gives names the form they are compared in.
 * DecodeNames opens one descriptor for the whole header and runs the fields through it one by one;
 * the first that fails ends the decoding, with no partial list. MatchingForm works on bytes
 * already decoded.
 */
#include "batch/header_names.h"

#include <iconv.h>

#include <cerrno>

#include "text/case_fold.h"

namespace batch {
namespace {

constexpr char kUtf8[] = "UTF-8";

bool IsUtf8(const std::string& encoding) {
  // Compared exactly: another spelling, such as Utf-8, goes through iconv.
  return encoding.empty() || encoding == "UTF-8" || encoding == "utf-8" || encoding == "UTF8" ||
         encoding == "utf8";
}

std::optional<std::string> Convert(iconv_t cd, const std::string& bytes) {
  // Four bytes of room for each input byte and four more: 3 bytes get 16. Too little room would
  // make iconv fail as a wrong byte does.
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* to = out.data();
  std::size_t out_left = out.size();
  // Puts the descriptor back into its initial shift state, since the field before may have left it
  // in another.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Also fails on a character cut off at the end of the field.
  if (iconv(cd, &in, &in_left, &to, &out_left) == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

bool IsKnownEncoding(const std::string& encoding) {
  if (IsUtf8(encoding)) return true;
  // Opened only to see whether it can be.
  const iconv_t cd = iconv_open(kUtf8, encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

std::optional<std::vector<std::string>> DecodeNames(const std::vector<std::string>& fields,
                                                    const std::string& encoding, std::string& why) {
  if (IsUtf8(encoding)) return fields;
  const iconv_t cd = iconv_open(kUtf8, encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    why = "the encoding " + encoding + " is not known to iconv (iconv -l lists the names)";
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const std::string& field : fields) {
    std::optional<std::string> name = Convert(cd, field);
    if (!name) {
      // The descriptor is released on this way out too.
      iconv_close(cd);
      why = "the header field \"" + field + "\" is not " + encoding;
      return std::nullopt;
    }
    names.push_back(std::move(*name));
  }
  iconv_close(cd);
  return names;
}

std::string MatchingForm(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  // A name of blanks alone arrives here empty.
  return text::FoldCase(name);
}

}  // namespace batch
