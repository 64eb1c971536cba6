// What the words of a command line leave unused: option words no row of the
// option table knows, words no option takes, and options the command that
// runs does not read. A mistyped word would otherwise change the run
// without a word of warning.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/command_line.h"

// The lines that say so ("trelmix: ..."), in the order of the words, each
// word once. `command` is the command that runs, nothing when none does.
std::vector<std::string> unusedWordLines(std::span<const CommandLineWord> words, std::optional<Command> command);

// The line for a command line that asks for no command: it names them all.
std::string nothingToDoLine();
