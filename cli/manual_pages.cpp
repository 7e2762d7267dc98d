/*
 * Generates documentation from the command tree itself: one roff page per visible command, written
 * to a directory, and a bash completion script, printed to stdout. Both walk the tree from the
 * given command down through VisibleCommands and VisibleOptions, so hidden subcommands and options
 * appear in neither. CommandPath names a command from the top; pages use it with hyphens as file
 * and page name, and the script uses it with spaces as the key of its case arms. Page takes its
 * option texts from HelpFormatter, so they follow the help layout.
 */
#include "cli/manual_pages.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/help_format.h"

namespace cli {
namespace {

// The visible subcommands of `app` (a hidden one has an empty group).
std::vector<const CLI::App*> VisibleCommands(const CLI::App& app) {
  std::vector<const CLI::App*> commands;
  for (const CLI::App* command :
       app.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); })) {
    commands.push_back(command);
  }
  return commands;
}

std::vector<const CLI::Option*> VisibleOptions(const CLI::App& app) {
  return app.get_options([](const CLI::Option* option) { return !option->get_group().empty(); });
}

// Text as roff reads it: backslashes escaped, no line that begins with a
// control character, hyphens as minus signs.
std::string Roff(const std::string& text) {
  std::string out;
  // Callers may put the text at the start of a line, so its first character counts as one.
  bool line_start = true;
  for (const char c : text) {
    // Roff takes a leading dot or apostrophe as a request; the zero-width \& in front keeps the
    // line as text.
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    line_start = c == '\n';
  }
  return out;
}

// "selvaran data build" of a command: its names from the top.
std::string CommandPath(const CLI::App& app) {
  const CLI::App* parent = app.get_parent();
  return parent == nullptr ? app.get_name() : CommandPath(*parent) + " " + app.get_name();
}

// `selvaran data build` becomes `selvaran-data-build`.
std::string PageName(const CLI::App& app) {
  std::string name = CommandPath(app);
  for (char& c : name) {
    if (c == ' ') c = '-';
  }
  return name;
}

// Short names come first, e.g. "-o, --output"; a positional has a bare name.
std::string OptionNames(const CLI::Option& option) {
  if (option.get_positional()) return option.get_name(true);
  std::string names;
  for (const std::string& name : option.get_snames()) {
    names += (names.empty() ? "-" : ", -") + name;
  }
  for (const std::string& name : option.get_lnames()) {
    names += (names.empty() ? "--" : ", --") + name;
  }
  return names;
}

std::string Page(const CLI::App& app, const std::string& version) {
  const HelpFormatter format;
  std::string upper = PageName(app);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string page = ".TH " + upper + " 1 \"\" \"selvaran " + version + "\" \"User Commands\"\n";
  page += ".SH NAME\n" + Roff(PageName(app)) + " \\- " + Roff(app.get_description()) + "\n";
  page += ".SH SYNOPSIS\n.B " + Roff(CommandPath(app)) + "\n";
  std::vector<const CLI::Option*> positionals;
  for (const CLI::Option* option : VisibleOptions(app)) {
    if (option->get_positional()) positionals.push_back(option);
  }
  page += "[\\fIOPTIONS\\fR]";
  // A required positional appears as FILE, an optional one as [FILE].
  for (const CLI::Option* option : positionals) {
    page += option->get_required() ? " \\fI" : " [\\fI";
    page += Roff(option->get_name(true)) + (option->get_required() ? "\\fR" : "\\fR]");
  }
  const std::vector<const CLI::App*> commands = VisibleCommands(app);
  if (!commands.empty()) page += " \\fICOMMAND\\fR";
  page += "\n.SH DESCRIPTION\n" + Roff(app.get_description()) + "\n";
  if (!commands.empty()) {
    page += ".SH COMMANDS\n";
    for (const CLI::App* command : commands) {
      page += ".TP\n.B " + Roff(command->get_name()) + "\n" + Roff(command->get_description()) +
              " (see \\fB" + Roff(PageName(*command)) + "\\fR(1))\n";
    }
  }
  page += ".SH OPTIONS\n";
  for (const CLI::Option* option : VisibleOptions(app)) {
    page += ".TP\n\\fB" + Roff(OptionNames(*option)) + "\\fR";
    const std::string value = format.make_option_opts(option);
    // Cuts the leading space that make_option_opts puts before a non-empty value.
    if (!value.empty()) page += " \\fI" + Roff(value.substr(1)) + "\\fR";
    page += "\n" + Roff(format.make_option_desc(option)) + "\n";
  }
  if (!app.get_footer().empty()) {
    page += ".SH NOTES\n";
    std::string footer = app.get_footer();
    std::string paragraph;
    // The loop runs one step past the last character so that the final paragraph is flushed too.
    for (std::size_t at = 0; at <= footer.size(); ++at) {
      if (at == footer.size() || footer.compare(at, 2, "\n\n") == 0) {
        if (!paragraph.empty()) page += ".PP\n" + Roff(paragraph) + "\n";
        paragraph.clear();
        // Together with the loop's own step this passes both newlines of the break.
        if (at != footer.size()) ++at;
      } else {
        paragraph += footer[at];
      }
    }
  }
  page += ".SH SEE ALSO\n";
  const CLI::App* parent = app.get_parent();
  std::string see = parent != nullptr ? "\\fB" + Roff(PageName(*parent)) + "\\fR(1)" : "";
  for (const CLI::App* command : commands) {
    see += (see.empty() ? "\\fB" : ", \\fB") + Roff(PageName(*command)) + "\\fR(1)";
  }
  page += see + "\n";
  return page;
}

bool WritePages(const CLI::App& app, const std::string& dir, const std::string& version) {
  const std::string path = dir + "/" + PageName(app) + ".1";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << Page(app, version);
  // Closing flushes, so the test below also catches a write that fails late, such as on a full
  // disk.
  out.close();
  if (!out) {
    std::cerr << "error: cannot write " << path << '\n';
    return false;
  }
  // A command's own page is written before those below it; the first failure stops the walk, and
  // pages already written stay.
  for (const CLI::App* command : VisibleCommands(app)) {
    if (!WritePages(*command, dir, version)) return false;
  }
  return true;
}

// One case of the completion function: the words after a command path.
void CompletionCase(const CLI::App& app, std::string& script) {
  std::string words;
  for (const CLI::App* command : VisibleCommands(app)) words += command->get_name() + " ";
  std::string options;
  std::string valued;
  for (const CLI::Option* option : VisibleOptions(app)) {
    if (option->get_positional()) continue;
    for (const std::string& name : option->get_lnames()) {
      options += "--" + name + " ";
      // Names that take a value are collected as a case pattern, e.g. `--output|-o|`, for
      // file-name completion after them.
      if (option->get_type_size() != 0) valued += "--" + name + "|";
    }
    for (const std::string& name : option->get_snames()) {
      options += "-" + name + " ";
      if (option->get_type_size() != 0) valued += "-" + name + "|";
    }
  }
  std::string path = CommandPath(app);
  script += "    \"" + path + "\")\n";
  // Drops the trailing `|`; with no such option the whole case is left out, since an empty pattern
  // is a bash syntax error.
  if (!valued.empty()) {
    valued.pop_back();
    script += "      case \"$prev\" in " + valued +
              ") COMPREPLY=($(compgen -f -- \"$cur\")); return ;; esac\n";
  }
  script += "      if [[ $cur == -* ]]; then words=\"" + options + "\"; else words=\"" + words +
            "\"; fi ;;\n";
  for (const CLI::App* command : VisibleCommands(app)) CompletionCase(*command, script);
}

// Every command path with its subcommands, for walking the words typed.
void CommandNames(const CLI::App& app, std::string& script) {
  for (const CLI::App* command : VisibleCommands(app)) {
    // While path is `selvaran` and the next word is `data`, the arm "selvaran data" appends `
    // data`.
    script += "    \"" + CommandPath(app) + " " + command->get_name() + "\") path+=\" " +
              command->get_name() + "\" ;;\n";
    CommandNames(*command, script);
  }
}

}  // namespace

int WriteManualPages(const CLI::App& app, const std::string& dir, const std::string& version) {
  return WritePages(app, dir, version) ? kExitSuccess : kExitUsage;
}

// `app` must be the top command: the script starts path at app's own name, while the arms are
// keyed by full paths.
int PrintBashCompletion(const CLI::App& app) {
  std::string script =
      "# bash completion for selvaran (written by selvaran itself)\n"
      "_selvaran() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  local path=" +
      app.get_name() +
      " words i\n"
      "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "    case \"$path ${COMP_WORDS[i]}\" in\n";
  // Words that match no arm, such as options and their values, leave path as it was, so path ends
  // at the deepest command reached.
  CommandNames(app, script);
  script +=
      "    esac\n"
      "  done\n"
      "  case \"$path\" in\n";
  CompletionCase(app, script);
  // With no subcommands to offer, or no match among them, file names are offered instead, unless
  // the word begins with a hyphen.
  script +=
      "  esac\n"
      "  if [[ -z $words && $cur != -* ]]; then COMPREPLY=($(compgen -f -- \"$cur\")); return; fi\n"
      "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      "  [[ ${#COMPREPLY[@]} -eq 0 && $cur != -* ]] && COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      "}\n"
      "complete -o filenames -F _selvaran " +
      app.get_name() + "\n";
  std::cout << script;
  return kExitSuccess;
}

}  // namespace cli
