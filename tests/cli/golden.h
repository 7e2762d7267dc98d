// Outputs of the tool compared with the files kept in tests/cli/golden.
// With SELVARAN_UPDATE_GOLDEN=1 in the environment the files are written
// from the actual outputs instead, to be reviewed with git diff.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/run_tool.h"

namespace clitest {

// Paths that differ from run to run, written as placeholders: the
// test's temporary directory as $TMP, the build directory as $BUILD, the
// source directory as $SRC.
class PathNames {
 public:
  explicit PathNames(const std::filesystem::path& tmp);
  std::string Apply(std::string text) const;

 private:
  std::vector<std::pair<std::string, std::string>> names_;
};

// "$ selvaran ARGS", then stdout, then "--- stderr" and stderr when there
// is any, then "--- exit N".
std::string Transcript(const std::vector<std::string>& args, const RunResult& result,
                       const PathNames& names);

// Compares with golden/<name>.txt (or writes it, see above).
void ExpectGolden(const std::string& name, const std::string& actual);

}  // namespace clitest
