/*
 * Follows the leading words of the command line down the tree of subcommands and reports the first
 * that names none at its level, or refuses a command that was given none.
 */
#include "cli/subcommand_check.h"

#include <iostream>
#include <string>

#include "cli/exit_status.h"
#include "steerfile/byte_text.h"

namespace cli {
namespace {

std::string SubcommandNames(const CLI::App& command) {
  std::string names;
  // An empty filter yields every defined subcommand; the overload without an argument yields only
  // the parsed ones.
  for (const CLI::App* sub : command.get_subcommands({})) {
    if (!names.empty()) names += ", ";
    names += sub->get_name();
  }
  return names;
}

}  // namespace

void RefuseMissingSubcommand(const CLI::App& command) {
  std::cerr << "error: " << command.get_name()
            << " needs a subcommand: " << SubcommandNames(command)
            << "\nRun with --help for more information.\n";
  // Must not return, as this function is declared noreturn.
  ExitWith(kExitUsage);
}

bool KnownSubcommands(const CLI::App& app, int argc, const char* const* argv) {
  const CLI::App* level = &app;
  // Below a command without subcommands the words are its own arguments, so the walk stops there.
  for (int i = 1; i < argc && !level->get_subcommands({}).empty(); ++i) {
    const std::string word = argv[i];
    // Options (--help among them) are the parser's.
    if (word.empty() || word.front() == '-') break;
    const CLI::App* next = nullptr;
    for (const CLI::App* sub : level->get_subcommands({})) {
      if (sub->get_name() == word) next = sub;
    }
    if (next == nullptr) {
      std::cerr << "error: " << steerfile::Quoted(word) << " is not a subcommand of "
                << level->get_name() << "; they are " << SubcommandNames(*level)
                << "\nRun with --help for more information.\n";
      return false;
    }
    level = next;
  }
  return true;
}

}  // namespace cli
