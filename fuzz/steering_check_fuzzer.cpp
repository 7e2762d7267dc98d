// `data check` and `data show` on any bytes: CheckSteeringFile,
// ShowSteeringFile and EmitTomlSource.
//
// Properties: every finding names a place inside the file (a record among
// those there, an offset within the bytes) and says something; errors are
// counted as the summary says; the show writes something for every file;
// a file that show gives as TOML source builds back into the same bytes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "steerfile/check.h"
#include "steerfile/show.h"
#include "steerfile/toml_emit.h"
#include "steerfile/toml_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);

  const std::vector<steerfile::Finding> findings = steerfile::CheckSteeringFile(file);
  int last_record = 0;
  for (const steerfile::Finding& finding : findings) {
    FUZZ_CHECK(!finding.message.empty());
    FUZZ_CHECK(finding.record >= 0);
    FUZZ_CHECK(finding.offset <= size);
    FUZZ_CHECK(finding.index >= 0);
    // Records are checked in file order; file findings come first or last.
    if (finding.record > 0) {
      FUZZ_CHECK(finding.record >= last_record);
      last_record = finding.record;
    }
    FUZZ_CHECK(!steerfile::FormatFinding(finding).empty());
  }
  const bool errors = steerfile::HasErrors(findings);
  FUZZ_CHECK(steerfile::SummarizeFindings(findings).starts_with("0 errors") == !errors);

  std::ostringstream shown;
  steerfile::ShowSteeringFile(file, shown);
  FUZZ_CHECK(!shown.str().empty());

  std::string why;
  const std::optional<std::string> source = steerfile::EmitTomlSource(file, why);
  if (!source) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  std::vector<steerfile::SourceError> source_errors;
  const std::optional<steerfile::Source> again =
      steerfile::ReadTomlSource(*source, "fuzz.toml", source_errors);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(steerfile::BuildSteeringFile(*again) == file);
  return 0;
}
