// The tool hands the options of `serve` to the service program as
// arguments, and the service program reads them with the same definition:
// whatever the tool accepted must arrive unchanged.
#include "serve/serve_command.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace serve {
namespace {

// The options a command defined by DefineServeCommand runs with, or
// nullopt when it refuses the arguments.
std::optional<ServiceOptions> ParsedBack(std::vector<std::string> arguments) {
  CLI::App command("", "selvaran serve");
  std::optional<ServiceOptions> got;
  DefineServeCommand(command, [&got](const ServiceOptions& options) { got = options; });
  arguments.insert(arguments.begin(), "selvaran-serve");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  try {
    command.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::Error& error) {
    ADD_FAILURE() << "refused: " << error.what();
    return std::nullopt;
  }
  return got;
}

TEST(ServeArgumentsTest, TheServiceProgramGetsWhatTheToolAccepted) {
  const struct {
    const char* what;
    ServiceOptions options;
  } cases[] = {
      {"the defaults", {"127.0.0.1", 8080, std::uint64_t{512} << 20, "/data/MIRVA.DAT"}},
      {"a free port and IPv6", {"::1", 0, 1, "MIRVA.DAT"}},
      {"the highest port and size",
       {"127.0.0.2", 65535, std::numeric_limits<std::uint64_t>::max(), "d/MIRVA.DAT"}},
      {"values that look like options", {"-x", 1, 0, "--port"}},
      {"values with '=', blanks and quotes", {"a=b", 2, 3, "my data/'MIRVA\" =.DAT"}},
      {"an empty address", {"", 3, 4, "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ServiceOptions> back = ParsedBack(ServeArguments(c.options));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->address, c.options.address);
    EXPECT_EQ(back->port, c.options.port);
    EXPECT_EQ(back->max_upload, c.options.max_upload);
    EXPECT_EQ(back->steering_file, c.options.steering_file);
  }
}

}  // namespace
}  // namespace serve
