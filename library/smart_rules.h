// The two binary values of a smart playlist entry, "Smart Info" (its
// settings) and "Smart Criteria" (its rules), decoded with every bound
// checked. The layout is big-endian throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plist/plist_value.h"

struct SmartInfo {
  bool liveUpdating = false;
  bool rulesApply = false;  // false: only the limit chooses
  bool limited = false;
  std::uint8_t limitUnit = 0;   // 1 minutes, 2 MB, 3 items, 4 hours, 5 GB
  std::uint32_t selection = 0;  // the order the limit keeps the first of
  std::uint32_t limitValue = 0;
  bool onlyChecked = false;
  bool reversed = false;  // the selection's direction turned round
  bool genius = false;    // a Genius list: no rules to evaluate
};

namespace smart_action {
inline constexpr std::uint32_t kText = 0x01000000;
inline constexpr std::uint32_t kNegated = 0x02000000;
inline constexpr std::uint32_t kIs = 0x1;
inline constexpr std::uint32_t kContains = 0x2;
inline constexpr std::uint32_t kStartsWith = 0x4;
inline constexpr std::uint32_t kEndsWith = 0x8;
inline constexpr std::uint32_t kGreater = 0x10;
inline constexpr std::uint32_t kLess = 0x40;
inline constexpr std::uint32_t kInRange = 0x100;
inline constexpr std::uint32_t kInTheLast = 0x200;
inline constexpr std::uint32_t kHasBits = 0x400;
inline constexpr std::uint32_t kMaskedEquals = 0x800;
}  // namespace smart_action

// One end of a number, date or bits rule.
struct SmartValue {
  std::uint64_t value = 0;
  std::int64_t date = 0;  // seconds since 1904-01-01; for "in the last", minus the count
  std::uint64_t units = 1;
};

struct SmartRule;

struct SmartRuleList {
  bool any = false;  // any rule holds, rather than all
  std::vector<SmartRule> rules;
};

struct SmartRule {
  static constexpr std::uint32_t kGroupField = 0;

  std::uint32_t field = 0;
  std::uint32_t action = 0;  // with its text and negated bits
  std::string text;          // of a text rule, as UTF-8
  SmartValue from, to;       // of any other rule but a group
  SmartRuleList group;       // of the group field

  bool isGroup() const { return field == kGroupField; }
  bool isText() const { return (action & smart_action::kText) != 0; }
  bool isNegated() const { return (action & smart_action::kNegated) != 0; }
  std::uint32_t test() const { return action & ~(smart_action::kText | smart_action::kNegated); }
};

// What stopped a reading: "<what> at byte <N>", N the byte of the value where
// reading stopped.
struct SmartRulesError {
  std::string message;
};

std::variant<SmartInfo, SmartRulesError> decodeSmartInfo(std::string_view bytes);
std::variant<SmartRuleList, SmartRulesError> decodeSmartCriteria(std::string_view bytes);

// The settings and rules of a smart playlist entry.
struct SmartPlaylist {
  SmartInfo info;
  SmartRuleList rules;  // empty for a Genius list
};

// Whether the playlist entry is a smart playlist: it holds data under "Smart Info".
bool isSmartPlaylist(plist::Value playlist);
// Both values of a smart playlist entry, decoded.
std::variant<SmartPlaylist, SmartRulesError> decodeSmartPlaylist(plist::Value playlist);
