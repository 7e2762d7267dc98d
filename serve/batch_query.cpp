#include "serve/batch_query.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

#include "cli/batch_command.h"

namespace serve {
namespace {

enum class Kind { kValue, kFlag };

struct Parameter {
  std::string_view name;
  Kind kind;
};

// The options of `selvaran batch` that name no file. An option the tool
// does not know (yet) is refused by its parser with its own message.
constexpr Parameter kParameters[] = {
    {"amount-column", Kind::kValue},
    {"from-column", Kind::kValue},
    {"to-column", Kind::kValue},
    {"date-column", Kind::kValue},
    {"rate-from-column", Kind::kValue},
    {"rate-to-column", Kind::kValue},
    {"from", Kind::kValue},
    {"to", Kind::kValue},
    {"date", Kind::kValue},
    {"delimiter", Kind::kValue},
    {"decimal", Kind::kValue},
    {"thousands", Kind::kValue},
    {"date-format", Kind::kValue},
    {"encoding", Kind::kValue},
    {"skip-rows", Kind::kValue},
    {"skip-footer", Kind::kValue},
    {"rounding", Kind::kValue},
    {"jobs", Kind::kValue},
    {"exact", Kind::kFlag},
    {"double", Kind::kFlag},
    {"audit", Kind::kFlag},
};

const Parameter* Find(std::string_view name) {
  for (const Parameter& parameter : kParameters) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

// The command's checks write their message to stderr before they end the
// command; a run of the service catches it there, one at a time.
std::mutex error_stream_mutex;

class ErrorStreamTo {
 public:
  explicit ErrorStreamTo(std::streambuf* buffer) : saved_(std::cerr.rdbuf(buffer)) {}
  ~ErrorStreamTo() { std::cerr.rdbuf(saved_); }
  ErrorStreamTo(const ErrorStreamTo&) = delete;
  ErrorStreamTo& operator=(const ErrorStreamTo&) = delete;

 private:
  std::streambuf* saved_;
};

}  // namespace

std::variant<batch::BatchOptions, std::string> BatchOptionsOf(const QueryParameters& parameters) {
  std::vector<std::string> arguments;
  for (const auto& [name, value] : parameters) {
    const Parameter* parameter = Find(name);
    if (parameter == nullptr) {
      return "unknown batch option \"" + name +
             "\" (the options of selvaran batch without the files, e.g. delimiter, from, "
             "amount-column)";
    }
    if (parameter->kind == Kind::kFlag) {
      if (value == "0" || value == "false") continue;
      if (!value.empty() && value != "1" && value != "true") {
        return "batch option \"" + name + "\" takes 1, true, 0, false or nothing";
      }
      arguments.push_back("--" + name);
    } else {
      // As one argument, so that a value that starts with '-' stays a value.
      arguments.push_back("--" + name + "=" + value);
    }
  }
  std::lock_guard lock(error_stream_mutex);
  std::ostringstream refused;
  const ErrorStreamTo capture(refused.rdbuf());
  try {
    return cli::BatchRunOptions(arguments);
  } catch (const CLI::RuntimeError&) {
    // Derived from ParseError, so caught first.
    std::string message = refused.str();
    constexpr std::string_view kPrefix = "error: ";
    if (message.rfind(kPrefix, 0) == 0) message.erase(0, kPrefix.size());
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return message;
  } catch (const CLI::ParseError& error) {
    return std::string(error.what());
  }
}

}  // namespace serve
