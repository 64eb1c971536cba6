// The options trelmix knows: the dictionary the command line is read into,
// and the table of every option, which the checks, the completions and the
// manual follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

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

// One word after the program name, as the dictionary reads it: an option
// word, the value an option word took, or a word it drops.
struct CommandLineWord {
  enum class Kind { Option, Value, Dropped };
  std::string_view text;
  Kind kind;
  std::size_t dashes = 0;  // those an option word's key is read without: 1 or 2

  std::string_view key() const { return text.substr(dashes); }
};

// The words after the program name, each told apart as the dictionary reads
// it: the one reading that both readOptionWords() and the messages on unused
// words follow.
std::vector<CommandLineWord> commandLineWords(int argc, char** argv);

// The words after the program name read into options, as the front end
// specifies them; nothing when there are none (argc <= 1).
std::optional<OptionDictionary> readOptionWords(int argc, char** argv);

// The options trelmix knows, one row each in the table of optionTable().
enum class Option : std::size_t {
  List,
  Playlists,
  Stats,
  Info,
  Changes,
  Name,
  Genre,
  Artist,
  Album,
  Tid,
  Purchased,
  Playlist,
  Library,
  Format,
  Json,
  M3u,
  PathFrom,
  PathTo,
  Where,
  Sort,
  Limit,
  Now,
  All,
  Live,
  By,
  Duplicates,
  Missing,
  PlaylistId,
  M3uDir,
  Csv,
  SafeCells,
  Plist,
  Since,
  Keys,
  Version,
  Help,
  H,
};

enum class OptionKind {
  Command,  // runs when its value reads as the number 1
  Flag,     // counts by its presence, whatever its value
  Value,    // takes the next word
};

// The commands, a bit each, for the columns of the commands that read an
// option and of those whose checks refuse it. --stats and --changes read
// what --list reads, unless a row says otherwise.
enum OptionCommands : unsigned {
  kForListOnly = 1,
  kForPlaylists = 2,
  kForStats = 4,
  kForInfo = 8,
  kForChanges = 16,
  kForList = kForListOnly | kForStats | kForChanges,
  kForBoth = kForList | kForPlaylists,
  kForNone = 0,  // an option that stands in for a command: --version, the help
};

// The checks of values given as flags, in their order among the others.
enum class CheckStage { First, AfterForm, AfterQuery, Exports, Changes };

struct OptionSpec {
  Option option;
  std::string_view word;  // without its dashes
  OptionKind kind;
  // For a value, the words of the messages that refuse it given as a flag:
  // "-name needs a pattern", "--name takes no value; write -name PATTERN".
  // The noun comes with its article, if it takes one.
  // Empty for a value that reads a flag as a value of its own (-tid as 1).
  std::string_view noun;
  std::string_view placeholder;  // as -h shows the value; also for a row without a noun
  unsigned commands;             // those that read it
  std::string_view description;  // as the completions show it
  // When a value given as a flag is refused: the query's options after the
  // output form, -by after the query, the exports' after the analyses, and
  // the comparison's after every other.
  CheckStage stage = CheckStage::First;
  // The commands that do not read the option but whose checks refuse it
  // (--stats -format): to those it is no option to be ignored.
  unsigned refusedBy = 0;

  // The commands whose runs look at the option at all.
  unsigned checkedBy() const { return commands | refusedBy; }
  // As -h writes it: "-genre" for a value, "--list" for a flag or command.
  std::string written() const { return (kind == OptionKind::Value ? "-" : "--") + std::string(word); }
};

// Every option, in the order its checks run, which -h lists.
std::span<const OptionSpec> optionTable();
// The row whose word is `key` exactly, null for none.
const OptionSpec* optionRow(std::string_view key);
