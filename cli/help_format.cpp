/*
 * Builds the two halves of an option's help line, which the manual pages reuse. Flags have type
 * size 0 and so show neither a type name nor a default.
 */
#include "cli/help_format.h"

#include <string>

namespace cli {

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  if (!option->get_option_text().empty()) return " " + option->get_option_text();
  std::string out;
  if (option->get_type_size() != 0) {
    // Each part brings its own leading space; the manual page writer cuts the first one off.
    if (!option->get_type_name().empty()) out += " " + option->get_type_name();
    if (option->get_expected_max() == CLI::detail::expected_max_vector_size) out += " ...";
    if (option->get_required()) out += " REQUIRED";
  }
  return out;
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
  std::string out = option->get_description();
  std::string notes;
  if (option->get_type_size() != 0 && !option->get_default_str().empty()) {
    notes += "default: " + option->get_default_str();
  }
  // Notes are joined with semicolons, e.g. "(default: 2; not with --exact)".
  for (const CLI::Option* other : option->get_excludes()) {
    notes += (notes.empty() ? "not with " : "; not with ") + other->get_name();
  }
  for (const CLI::Option* other : option->get_needs()) {
    notes += (notes.empty() ? "needs " : "; needs ") + other->get_name();
  }
  if (!notes.empty()) out += " (" + notes + ")";
  return out;
}

}  // namespace cli
