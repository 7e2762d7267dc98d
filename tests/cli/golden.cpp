/*
 * Turns one run of the tool into text and holds it against a stored file. Transcript first joins
 * arguments, both streams and the exit status, then has PathNames replace paths, so a path in an
 * argument and the same path in the output get one placeholder. ExpectGolden compares byte for
 * byte or, in update mode, overwrites the stored file and checks nothing.
 */
#include "tests/cli/golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace clitest {
namespace {

std::filesystem::path GoldenPath(const std::string& name) {
  return SourceDir() / "tests" / "cli" / "golden" / (name + ".txt");
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty string is found at every position, so the loop below would never end.
  if (from.empty()) return;
  // The search goes on behind the inserted text, so a replacement is never itself searched.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

PathNames::PathNames(const std::filesystem::path& tmp) {
  names_ = {
      {tmp.string(), "$TMP"}, {BuildDir().string(), "$BUILD"}, {SourceDir().string(), "$SRC"}};
  // A longer path first, so that one inside another keeps its own name.
  std::sort(names_.begin(), names_.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::string PathNames::Apply(std::string text) const {
  for (const auto& [path, name] : names_) ReplaceAll(text, path, name);
  return text;
}

std::string Transcript(const std::vector<std::string>& args, const RunResult& result,
                       const PathNames& names) {
  std::string text = "$ selvaran";
  // An empty argument is written as "", or it would show only as a stray space.
  for (const std::string& arg : args) text += " " + (arg.empty() ? std::string("\"\"") : arg);
  text += "\n" + result.out;
  if (!result.err.empty()) text += "--- stderr\n" + result.err;
  text += "--- exit " + std::to_string(result.status) + "\n";
  return names.Apply(text);
}

void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::filesystem::path path = GoldenPath(name);
  const char* update = std::getenv("SELVARAN_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden file " << path << "; run with SELVARAN_UPDATE_GOLDEN=1";
  std::ostringstream expected;
  expected << in.rdbuf();
  EXPECT_EQ(expected.str(), actual) << "golden file " << path;
}

}  // namespace clitest
