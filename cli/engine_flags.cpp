/*
 * Binds both flags to the caller's variables, which must outlive parsing; giving both flags is a
 * parse error.
 */
#include "cli/engine_flags.h"

namespace cli {

void AddEngineFlags(CLI::App& command, bool& use_double, bool& exact,
                    const std::string& double_help, const std::string& exact_help) {
  CLI::Option* const double_flag = command.add_flag("--double", use_double, double_help);
  command.add_flag("--exact", exact, exact_help)->excludes(double_flag);
}

}  // namespace cli
