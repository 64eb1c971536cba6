// The option dictionary read through the option table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/option_table.h"
#include "plist/text_conversions.h"

inline const OptionSpec& row(Option option) { return optionTable()[static_cast<std::size_t>(option)]; }

enum class Command { List, Playlists, Stats, Info, Changes };

// The command's bit in the table's columns, and its row.
constexpr unsigned commandBit(Command command) {
  constexpr unsigned kBits[] = {kForListOnly, kForPlaylists, kForStats, kForInfo, kForChanges};
  return kBits[static_cast<std::size_t>(command)];
}
constexpr Option optionOf(Command command) {
  constexpr Option kRows[] = {Option::List, Option::Playlists, Option::Stats, Option::Info, Option::Changes};
  return kRows[static_cast<std::size_t>(command)];
}

// Says why a check refused the command line; false, which the check returns.
inline bool refuse(const char* message) {
  std::fprintf(stderr, "trelmix: %s\n", message);
  return false;
}

// The option dictionary read through the table: no lookup depends on a value
// being of the kind its option expects.
class CommandLine {
 public:
  explicit CommandLine(const OptionDictionary& options) : options_(options) {}

  bool given(Option option) const { return find(option) != nullptr; }
  // The text of a value, null when the option is absent or was a flag.
  const std::string* text(Option option) const {
    const OptionValue* value = find(option);
    return value != nullptr ? std::get_if<std::string>(value) : nullptr;
  }
  // The integer value of a text (as a C integer reads), 1 for a flag.
  std::optional<std::int32_t> number(Option option) const {
    const OptionValue* value = find(option);
    if (value == nullptr) return std::nullopt;
    if (const auto* text = std::get_if<std::string>(value)) return plist::textIntValue(*text);
    if (const auto* flag = std::get_if<std::int32_t>(value)) return *flag;
    return std::nullopt;
  }
  // A command runs when its integer value is exactly 1.
  bool requested(Option command) const { return number(command) == 1; }

  // Says which value option that `command` reads, the first in the table's
  // order among those checked at `stage`, was given as a flag, and whether
  // any was.
  bool reportedValueGivenAsFlag(Command command, CheckStage stage) const {
    for (const OptionSpec& option : optionTable()) {
      if (option.kind != OptionKind::Value || option.noun.empty() || (option.checkedBy() & commandBit(command)) == 0)
        continue;
      if (option.stage != stage) continue;
      if (!given(option.option) || text(option.option) != nullptr) continue;
      const int length = static_cast<int>(option.word.size());
      if (options_.doubleDashFlags.contains(option.word)) {
        std::fprintf(stderr, "trelmix: --%.*s takes no value; write -%.*s %.*s\n", length, option.word.data(), length,
                     option.word.data(), static_cast<int>(option.placeholder.size()), option.placeholder.data());
      } else {
        std::fprintf(stderr, "trelmix: -%.*s needs %.*s\n", length, option.word.data(),
                     static_cast<int>(option.noun.size()), option.noun.data());
      }
      return true;
    }
    return false;
  }

 private:
  const OptionValue* find(Option option) const {
    auto it = options_.find(row(option).word);
    return it == options_.end() ? nullptr : &it->second;
  }

  const OptionDictionary& options_;
};
