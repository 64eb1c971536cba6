// The command line of trelmix, turned into options.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

// The argument that followed a single-dash option word, or the number 1 for a
// flag: an option word that took no value.
using OptionValue = std::variant<std::string, std::int32_t>;

// Option words without their leading dashes, each with its last value; and
// the keys whose last value is a flag written with two dashes, so that a
// message can tell `--name` from `-name` given last.
struct OptionDictionary : std::map<std::string, OptionValue, std::less<>> {
  using Map = std::map<std::string, OptionValue, std::less<>>;
  using Map::Map;
  std::set<std::string, std::less<>> doubleDashFlags;
};

// Nothing when there are no arguments after the program name (argc <= 1).
std::optional<OptionDictionary> processCommandArguments(int argc, char** argv);
