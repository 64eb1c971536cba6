/*
 * Builds the diagnostics as strings and leaves printing them to the caller. One pass goes by the
 * kind of each word: a value is skipped, a dropped word is judged with the word before it, and the
 * rest are looked up in the option table, whose command bits tell whether the running command
 * reads them. Nothing is kept between calls.
 */
#include "cli/command_line_words.h"

#include <set>

#include "cli/option_suggestion.h"

namespace {

using Kind = CommandLineWord::Kind;

std::string unknownOptionLine(const CommandLineWord& word) {
  std::string line = "trelmix: unknown option " + std::string(word.text);
  if (const OptionSpec* option = suggestedOption(word.key(), word.dashes)) {
    return line + "; did you mean " + option->written() + "?";
  }
  return line + "; trelmix -h lists them";
}

// A value written after its option spelt with two dashes, which take none:
// the line shows how to give it.
std::string droppedWordLine(const CommandLineWord& word, const CommandLineWord* before) {
  std::string line = "trelmix: " + std::string(word.text) + ": no option takes this word; ignored";
  // Only the word directly before counts: after a value option with two dashes, this word was
  // likely meant as its value, so the hint follows. Any other neighbour, or none for the first
  // word, gets the plain line.
  if (before == nullptr || before->kind != Kind::Option || before->dashes != 2) return line;
  const OptionSpec* option = optionRow(before->key());
  if (option == nullptr || option->kind != OptionKind::Value) return line;
  return line + " (write " + option->written() + " " + std::string(word.text) + ")";
}

}  // namespace

std::vector<std::string> unusedWordLines(std::span<const CommandLineWord> words, std::optional<Command> command) {
  std::vector<std::string> lines;
  std::set<std::string_view> saidWords;
  std::set<Option> saidOptions;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const CommandLineWord& word = words[i];
    if (word.kind == Kind::Value || word.text.empty()) continue;
    if (word.kind == Kind::Dropped) {
      if (saidWords.insert(word.text).second) lines.push_back(droppedWordLine(word, i > 0 ? &words[i - 1] : nullptr));
      continue;
    }
    const OptionSpec* option = optionRow(word.key());
    if (option == nullptr) {
      if (saidWords.insert(word.text).second) lines.push_back(unknownOptionLine(word));
      continue;
    }
    // The commands themselves conflict rather than go unread.
    if (!command || option->kind == OptionKind::Command) continue;
    // The bit test runs first, so an option that applies never enters the set. The set holds table
    // rows, not texts: two spellings that reach one row are said once.
    if ((option->checkedBy() & commandBit(*command)) != 0 || !saidOptions.insert(option->option).second) continue;
    lines.push_back("trelmix: " + option->written() + " does not apply to " + row(optionOf(*command)).written() +
                    "; ignored");
  }
  return lines;
}

std::string nothingToDoLine() {
  std::vector<std::string_view> commands;
  for (const OptionSpec& option : optionTable()) {
    if (option.kind == OptionKind::Command) commands.push_back(option.word);
  }
  std::string line = "trelmix: nothing to do: give ";
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // Three commands a, b and c would read "--a, --b or --c".
    if (i > 0) line += i + 1 == commands.size() ? " or " : ", ";
    line += "--";
    line += commands[i];
  }
  return line;
}
