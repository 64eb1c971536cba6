// The command line of trelmix, turned into options.
#pragma once

#include <optional>

#include "cli/option_table.h"

// Nothing when there are no arguments after the program name (argc <= 1).
std::optional<OptionDictionary> processCommandArguments(int argc, char** argv);
