/*
 * Prints the option table as aligned text. A first pass over the rows finds the widest left
 * column, and a second pads each row to that width plus two spaces before the description and the
 * bracketed commands.
 */
#include "cli/option_list.h"

#include <algorithm>
#include <string>

#include "cli/option_table.h"

namespace {

std::string usage(const OptionSpec& option) {
  std::string words = option.written();
  if (option.kind == OptionKind::Value && !option.placeholder.empty()) {
    words += ' ';
    words += option.placeholder;
  }
  return words;
}

std::string readingCommands(const OptionSpec& option) {
  std::string commands;
  for (const OptionSpec& command : optionTable()) {
    // A command is named when it shares a bit with the option: -name gets " [--list, --stats,
    // --changes]", while --version has no bits and gets no brackets.
    if (command.kind != OptionKind::Command || (option.commands & command.commands) == 0) continue;
    commands += commands.empty() ? " [" : ", ";
    commands += command.written();
  }
  return commands.empty() ? commands : commands + "]";
}

}  // namespace

void writeOptionList(StandardOutput& out) {
  std::size_t width = 0;
  for (const OptionSpec& option : optionTable()) width = std::max(width, usage(option).size());
  for (const OptionSpec& option : optionTable()) {
    std::string words = usage(option);
    words.resize(width + 2, ' ');
    out.append(words);
    out.append(option.description);
    out.append(readingCommands(option));
    out.line();
  }
  out.append("See man trelmix for the details.");
  out.line();
}
