#include "library/smart_rules_text.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "plist/plist_scalar_text.h"
#include "query/library_zone.h"
#include "query/query_key.h"

namespace {

using namespace smart_action;

// How a field is compared, and under which key of the export.
enum class FieldKind : std::uint8_t {
  Unknown,
  Text,
  Number,
  Date,
  Boolean,
  Checked,
  Artwork,
  Location,
  MediaKind,
  Playlist
};

struct Field {
  std::uint32_t code;
  FieldKind kind;
  const char* key;
};

// The fields the notes name; Size and Time are left out, as their units are
// not known.
constexpr Field kFields[] = {
    {0x02, FieldKind::Text, "Name"},
    {0x03, FieldKind::Text, "Album"},
    {0x04, FieldKind::Text, "Artist"},
    {0x05, FieldKind::Number, "Bit Rate"},
    {0x06, FieldKind::Number, "Sample Rate"},
    {0x07, FieldKind::Number, "Year"},
    {0x08, FieldKind::Text, "Genre"},
    {0x09, FieldKind::Text, "Kind"},
    {0x0A, FieldKind::Date, "Date Modified"},
    {0x0B, FieldKind::Number, "Track Number"},
    {0x0E, FieldKind::Text, "Comments"},
    {0x10, FieldKind::Date, "Date Added"},
    {0x12, FieldKind::Text, "Composer"},
    {0x16, FieldKind::Number, "Play Count"},
    {0x17, FieldKind::Date, "Play Date UTC"},
    {0x18, FieldKind::Number, "Disc Number"},
    {0x19, FieldKind::Number, "Rating"},
    {0x1D, FieldKind::Checked, "Disabled"},
    {0x1F, FieldKind::Boolean, "Compilation"},
    {0x23, FieldKind::Number, "BPM"},
    {0x25, FieldKind::Artwork, "Artwork Count"},
    {0x27, FieldKind::Text, "Grouping"},
    {0x28, FieldKind::Playlist, "playlistid"},
    {0x29, FieldKind::Boolean, "Purchased"},
    {0x39, FieldKind::Boolean, "Podcast"},
    {0x3C, FieldKind::MediaKind, "media kind"},
    {0x44, FieldKind::Number, "Skip Count"},
    {0x45, FieldKind::Date, "Skip Date"},
    {0x47, FieldKind::Text, "Album Artist"},
    {0x5A, FieldKind::Number, "Album Rating"},
    {0x85, FieldKind::Location, "Location"},
    {0x9A, FieldKind::Boolean, "Loved"},
};

const Field* fieldOf(std::uint32_t code) {
  for (const Field& field : kFields) {
    if (field.code == code) return &field;
  }
  return nullptr;
}

// A text quoted for -where.
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// A text as a pattern of `~` matches it, as itself.
std::string literalPattern(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Every bit that a media kind's name stands for.
std::uint64_t namedMediaKinds() {
  std::uint64_t bits = 0;
  for (unsigned bit = 0; bit < 64; ++bit) {
    if (!mediaKindName(bit).empty()) bits |= std::uint64_t{1} << bit;
  }
  return bits;
}

// A key as -where names it: bare where it is one word, else quoted.
std::string keyText(std::string_view key) {
  if (key == "media kind" || key.find(' ') == std::string_view::npos) return std::string(key);
  return quoted(key);
}

// An expression that holds for every entry, and one that holds for none:
// for a rule of no kind the names know, and an empty group.
constexpr const char* kAlways = "(media kind or not media kind)";
constexpr const char* kNever = "(media kind and not media kind)";

std::string parenthesized(const std::string& text) { return "(" + text + ")"; }

class RulesWriter {
 public:
  explicit RulesWriter(std::int64_t zoneOffset) : zoneOffset_(zoneOffset) {}

  // The list's rules joined by its mode; `nested` puts a list of several in
  // parentheses. An empty group holds for every track where all of its
  // rules must, for none where any.
  std::string list(const SmartRuleList& list, bool nested) {
    if (nested && list.rules.empty()) return list.any ? kNever : kAlways;
    std::string out;
    for (const SmartRule& rule : list.rules) {
      if (!out.empty()) out += list.any ? " or " : " and ";
      out += rule.isGroup() ? this->list(rule.group, true) : this->rule(rule);
    }
    return nested && list.rules.size() > 1 ? parenthesized(out) : out;
  }

  bool unknown() const { return unknown_; }

 private:
  std::string unknownField(std::uint32_t code) {
    unknown_ = true;
    char text[24];
    std::snprintf(text, sizeof text, "unknown(0x%02X)", static_cast<unsigned>(code));
    return text;
  }

  std::string rule(const SmartRule& rule) {
    const Field* field = fieldOf(rule.field);
    if (field == nullptr) return unknownField(rule.field);
    const std::string key = keyText(field->key);
    // A text rule of a field that holds none, or the other way round, would
    // mean something else.
    if (rule.isText() != (field->kind == FieldKind::Text)) return unknownField(rule.field);
    switch (field->kind) {
      case FieldKind::Text:
        return textRule(rule, key);
      case FieldKind::Number:
        return numberRule(rule, key);
      case FieldKind::Date:
        return dateRule(rule, key);
      case FieldKind::Boolean:
      case FieldKind::Checked:
      case FieldKind::Artwork:
      case FieldKind::Location:
        return flagRule(rule, key, field->kind);
      case FieldKind::MediaKind:
        return mediaKindRule(rule);
      case FieldKind::Playlist:
        return playlistRule(rule);
      case FieldKind::Unknown:
        break;
    }
    return unknownField(rule.field);
  }

  // A missing text counts as "", which holds only where the rule's text is
  // empty too; where that changes the outcome, the expression says so.
  std::string textRule(const SmartRule& rule, const std::string& key) {
    const std::string pattern = literalPattern(rule.text);
    std::string operand;
    switch (rule.test()) {
      case kIs:
        operand = quoted(rule.text);
        break;
      case kContains:
        operand = quoted("*" + pattern + "*");
        break;
      case kStartsWith:
        operand = quoted(pattern + "*");
        break;
      default:  // ends with
        operand = quoted("*" + pattern);
        break;
    }
    const bool negated = rule.isNegated();
    const char* op = rule.test() == kIs ? (negated ? " != " : " = ") : (negated ? " !~ " : " ~ ");
    // `=` and `~` fail on a missing key, `!=` and `!~` pass it.
    return withMissing(key + op + operand, key, rule.text.empty() != negated, negated);
  }

  // A missing number counts as 0.
  std::string numberRule(const SmartRule& rule, const std::string& key) {
    const auto from = static_cast<std::int64_t>(rule.from.value);
    const auto to = static_cast<std::int64_t>(rule.to.value);
    std::string written;
    bool holdsForZero = false;
    switch (rule.test()) {
      case kIs:
        written = key + " = " + std::to_string(from);
        holdsForZero = from == 0;
        break;
      case kGreater:
        written = key + " > " + std::to_string(from);
        holdsForZero = 0 > from;
        break;
      case kLess:
        written = key + " < " + std::to_string(from);
        holdsForZero = 0 < from;
        break;
      case kInRange:
        written = parenthesized(key + " >= " + std::to_string(from) + " and " + key + " <= " + std::to_string(to));
        holdsForZero = from <= 0 && 0 <= to;
        break;
      default:
        return unknownField(rule.field);
    }
    bool passesMissing = false;
    if (rule.isNegated()) {
      written = rule.test() == kIs ? key + " != " + std::to_string(from) : "not " + parenthesized(written);
      holdsForZero = !holdsForZero;
      passesMissing = true;
    }
    return withMissing(written, key, holdsForZero, passesMissing);
  }

  // `written` as it holds for a missing key: `passesMissing` is how -where
  // takes it, `holds` how the rules do.
  static std::string withMissing(const std::string& written, const std::string& key, bool holds, bool passesMissing) {
    if (holds == passesMissing) return written;
    return parenthesized(holds ? "not " + key + " or " + written : key + " and " + written);
  }

  std::string dateRule(const SmartRule& rule, const std::string& key) {
    if (rule.test() == kInTheLast) {
      const char* unit = rule.from.units == 86400     ? "days"
                         : rule.from.units == 604800  ? "weeks"
                         : rule.from.units == 2628000 ? "months"
                                                      : nullptr;
      if (unit == nullptr || rule.from.date > 0 || rule.from.date == INT64_MIN) return unknownField(rule.field);
      return key + (rule.isNegated() ? " not in last " : " in last ") + std::to_string(-rule.from.date) + " " + unit;
    }
    // A time -where cannot write, before the year 1 or after 9999, is no
    // date it knows.
    const std::string from = instant(rule.from);
    const std::string to = instant(rule.to);
    if (from.empty() || (rule.test() == kInRange && to.empty())) return unknownField(rule.field);
    std::string written;
    switch (rule.test()) {
      case kGreater:
        written = key + " > " + from;
        break;
      case kLess:
        written = key + " < " + from;
        break;
      case kInRange:
        written = parenthesized(key + " >= " + from + " and " + key + " <= " + to);
        break;
      default:
        return unknownField(rule.field);
    }
    return rule.isNegated() ? "not " + parenthesized(written) : written;
  }

  // A rule's clock time in the library's zone, as its UTC instant; empty
  // where the years of -where's dates do not reach it.
  std::string instant(const SmartValue& value) const {
    const double local = static_cast<double>(value.value) - static_cast<double>(kSeconds1904To2001);
    std::string text;
    if (!plist::appendDate(text, local - static_cast<double>(zoneOffset_))) return "";
    text.pop_back();  // the Z: -where reads its dates as UTC
    return text;
  }

  std::string flagRule(const SmartRule& rule, const std::string& key, FieldKind kind) {
    // Of the location's bits only the first, the file on this computer, is known.
    const bool locationBit = kind == FieldKind::Location && rule.test() == kHasBits && rule.from.value == 1;
    if (rule.test() != kIs && !locationBit) return unknownField(rule.field);
    bool holds = rule.from.value != 0;
    if (rule.isNegated()) holds = !holds;
    switch (kind) {
      case FieldKind::Checked:
        return holds ? "not Disabled" : "Disabled";
      case FieldKind::Artwork:
        return holds ? key + " > 0" : "not " + key + " > 0";
      default:
        return holds ? key : "not " + key;
    }
  }

  // `media kind = "X"` for each kind that `bits` names, joined by `join`;
  // empty where it names none.
  static std::string kinds(std::uint64_t bits, const char* join) {
    std::string out;
    for (unsigned bit = 0; bit < 64; ++bit) {
      if ((bits >> bit & 1) == 0 || mediaKindName(bit).empty()) continue;
      if (!out.empty()) out += join;
      out += "media kind = \"" + std::string(mediaKindName(bit)) + "\"";
    }
    return out;
  }

  static std::string grouped(const std::string& text) {
    return text.find(" or ") != std::string::npos || text.find(" and ") != std::string::npos ? parenthesized(text)
                                                                                             : text;
  }

  // Every kind held, none of `excluded`.
  static std::string allOf(std::uint64_t held, std::uint64_t excluded) {
    std::string out = kinds(held, " and ");
    std::string none = kinds(excluded, " or ");
    if (out.empty() && none.empty()) return kAlways;
    if (none.empty()) return out;
    if (out.empty()) return "not " + parenthesized(none);
    return out + " and not " + parenthesized(none);
  }

  std::string mediaKindRule(const SmartRule& rule) {
    std::string written;
    switch (rule.test()) {
      case kHasBits:
        written = kinds(rule.from.value, " or ");
        if (written.empty()) return rule.isNegated() ? kAlways : kNever;
        break;
      case kMaskedEquals:  // value & from == to
        written = allOf(rule.to.value & rule.from.value, rule.from.value & ~rule.to.value);
        break;
      case kIs:
        written = allOf(rule.from.value, namedMediaKinds() & ~rule.from.value);
        break;
      default:
        return unknownField(rule.field);
    }
    if (written == kAlways) return rule.isNegated() ? kNever : kAlways;
    return rule.isNegated() ? "not " + parenthesized(written) : grouped(written);
  }

  std::string playlistRule(const SmartRule& rule) {
    if (rule.test() != kIs) return unknownField(rule.field);
    char id[24];
    std::snprintf(id, sizeof id, "%016llX", static_cast<unsigned long long>(rule.from.value));
    return std::string("playlistid ") + (rule.isNegated() ? "!= " : "= ") + quoted(id);
  }

  std::int64_t zoneOffset_;
  bool unknown_ = false;
};

}  // namespace

bool writesClockTimes(const SmartRuleList& rules) {
  for (const SmartRule& rule : rules.rules) {
    if (rule.isGroup() ? writesClockTimes(rule.group)
                       : !rule.isText() && rule.test() != kInTheLast && fieldOf(rule.field) != nullptr &&
                             fieldOf(rule.field)->kind == FieldKind::Date) {
      return true;
    }
  }
  return false;
}

SmartRulesText smartRulesText(const SmartPlaylist& smart, std::int64_t zoneOffset) {
  SmartRulesText result;
  if (smart.info.genius) return result;
  RulesWriter writer(zoneOffset);
  if (smart.info.rulesApply && !smart.rules.rules.empty()) {
    result.text = writer.list(smart.rules, smart.info.onlyChecked);
    result.unknown = writer.unknown();
  }
  if (smart.info.onlyChecked) result.text += result.text.empty() ? "not Disabled" : " and not Disabled";
  return result;
}

std::string smartSelectionKeys(const SmartInfo& info) {
  struct Selection {
    std::uint32_t code;
    const char* key;
    bool descending;
  };
  constexpr Selection kSelections[] = {
      {0x05, "Name", false},      {0x06, "Album", false},     {0x07, "Artist", false},       {0x09, "Genre", false},
      {0x15, "Date Added", true}, {0x19, "Play Count", true}, {0x1A, "Play Date UTC", true}, {0x1C, "Rating", true},
  };
  for (const Selection& selection : kSelections) {
    if (selection.code != info.selection) continue;
    return std::string(selection.key) + (selection.descending != info.reversed ? " desc" : " asc");
  }
  return "";
}

std::string smartLimitText(const SmartInfo& info) {
  if (!info.limited) return "";
  constexpr const char* kUnits[] = {"", "minutes", "MB", "", "hours", "GB"};
  std::string amount = std::to_string(info.limitValue);
  std::string limit =
      info.limitUnit == 3 ? "-limit " + amount : "-limit '" + amount + " " + kUnits[info.limitUnit] + "'";
  std::string keys = smartSelectionKeys(info);
  return keys.empty() ? limit : "-sort '" + keys + "' " + limit;
}
