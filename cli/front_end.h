// The front end: checks a command line, and runs the command it asks for
// through the library and the form it names.
#pragma once

#include <optional>

#include "cli/option_table.h"

// The run of a command line read into `options` (nothing: no arguments), and
// its exit status. `argv` holds the words the options were read from, whose
// first is what the usage text calls the program ("trelmix" when argc is 0).
int runFrontEnd(const std::optional<OptionDictionary>& options, int argc, char** argv);
