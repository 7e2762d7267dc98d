// Runs the built selvaran tool as a child process and collects what it
// writes and how it ends.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

// The tool the build made, and the directories tests name in outputs.
std::filesystem::path ToolPath();
std::filesystem::path BuildDir();
std::filesystem::path SourceDir();
std::filesystem::path BundledData();

struct RunOptions {
  std::filesystem::path program = ToolPath();
  std::filesystem::path cwd;  // empty: the test's current directory
  // Variables set (a value) or removed (nullopt) for the child; all others
  // are inherited. MIRVA_STEUDAT is removed unless given here.
  std::map<std::string, std::optional<std::string>> env;
  // A limit on the size of files the child writes, when set.
  std::optional<long> file_size_limit;
};

struct RunResult {
  std::string out, err;
  int status = -1;  // the exit status; -1 when the child did not exit normally
};

RunResult RunTool(const std::vector<std::string>& args, const RunOptions& options = {});

}  // namespace clitest
