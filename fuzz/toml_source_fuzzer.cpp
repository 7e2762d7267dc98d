// The TOML source of `data build`: ReadTomlSource on any text.
//
// Properties: a text that is refused gives at least one error, each with a
// message and a line of the text; a source that is accepted builds a file
// the reader takes (a record of the wanted version is there), and that
// file written back as source reads again into the very same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "rdmirva/reader.h"
#include "rdmirva/records.h"
#include "rdmirva/return_codes.h"
#include "steerfile/toml_emit.h"
#include "steerfile/toml_source.h"

namespace {

constexpr std::string_view kSourceName = "fuzz.toml";

int CountLines(std::string_view text) {
  return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The built file read as TARVINEL reads it: any version, the application
// of eight blanks.
int32 ReadBuiltFile(std::string bytes) {
  tMVSB request;
  std::memset(&request, 0, sizeof request);
  std::memcpy(request._EIN.Version_EB, "  ", 2);
  std::memcpy(request._EIN.Anw_Name, "        ", 8);
  std::FILE* fp = fmemopen(bytes.data(), bytes.size(), "rb");
  FUZZ_CHECK(fp != nullptr);
  tMVEB eb;
  std::memset(&eb, 0, sizeof eb);
  return ReadPDFromFile(fp, &request, &eb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<steerfile::SourceError> errors;
  const std::optional<steerfile::Source> source =
      steerfile::ReadTomlSource(text, kSourceName, errors);
  if (!source) {
    FUZZ_CHECK(!errors.empty());
    const int lines = CountLines(text);
    for (const steerfile::SourceError& error : errors) {
      FUZZ_CHECK(!error.message.empty());
      FUZZ_CHECK(error.line >= 1 && error.line <= lines);
    }
    return 0;
  }

  const std::string bytes = steerfile::BuildSteeringFile(*source);
  const int32 rc = ReadBuiltFile(bytes);
  FUZZ_CHECK(rc == Rc0000 || rc == Rc01_ProjNichtGef);

  std::string why;
  const std::optional<std::string> emitted = steerfile::EmitTomlSource(bytes, why);
  FUZZ_CHECK(emitted.has_value());
  std::vector<steerfile::SourceError> again_errors;
  const std::optional<steerfile::Source> again =
      steerfile::ReadTomlSource(*emitted, kSourceName, again_errors);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(steerfile::BuildSteeringFile(*again) == bytes);
  return 0;
}
