// `data show` as a function of a file's bytes: the separators and what the
// reader takes from a field follow the reader's own translation.
#include "steerfile/show.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/steering_records.h"

namespace {

std::string Shown(const std::function<void(steerfile::Record&)>& change) {
  std::ostringstream out;
  steerfile::ShowSteeringFile(testsupport::FileWith(change), out);
  return out.str();
}

TEST(ShowFile, SeparatorsAsTheReaderTakesThem) {
  const struct {
    const char* name;
    std::function<void(steerfile::Record&)> change;
    const char* line;
  } kCases[] = {
      {"default set", [](steerfile::Record&) {}, "-> separator characters ';', ';', '\\r', '\\n'"},
      {"other set", [](steerfile::Record& r) { r.separator = "|#"; },
       "-> separator characters '|', '#', '\\r', '\\n'"},
      {"field cut", [](steerfile::Record& r) { r.projects[0].Pref_Test = "AB;CD"; },
       "-> \"AB\\0CD             \""},
  };
  for (const auto& c : kCases) {
    EXPECT_NE(Shown(c.change).find(c.line), std::string::npos) << c.name << "\n" << Shown(c.change);
  }
}

}  // namespace
