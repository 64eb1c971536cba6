// The command line of trelmix, turned into options.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

// The argument that followed a single-dash option word, or the number 1 for a
// flag: an option word that took no value.
using OptionValue = std::variant<std::string, std::int32_t>;

// Option words without their leading dashes, each with its last value.
using OptionDictionary = std::map<std::string, OptionValue, std::less<>>;

// Nothing when there are no arguments after the program name (argc <= 1).
std::optional<OptionDictionary> processCommandArguments(int argc, char** argv);
