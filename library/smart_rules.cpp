/*
 * Decodes the two binary values of a smart playlist into settings and a tree of rules, or into an
 * error giving the byte where reading stopped. `decodeSmartPlaylist` reads the settings first,
 * then hands the rules to `CriteriaReader`, whose `list` calls itself for each group. The `u16At`,
 * `u32At` and `u64At` helpers check no bounds, so their callers must check first.
 */
#include "library/smart_rules.h"

#include <cstdio>

#include "plist/utf16.h"

namespace {

constexpr std::size_t kListHeader = 136;
constexpr std::size_t kRuleHeader = 56;
constexpr std::size_t kLengthAt = 52;
constexpr std::size_t kNumberData = 48;  // two ends; the 20 zero bytes after them are not read
constexpr std::size_t kInfoBytes = 15;   // the settings known
// Groups within groups: the player makes two levels; deeper ones are refused
// rather than met with a recursion the stack may not hold.
constexpr int kMaxDepth = 32;

// Each byte passes through unsigned char so that one of 0x80 or more is not sign-extended: 00 00
// 01 02 gives 258.
std::uint32_t u32At(std::string_view bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

std::uint32_t u16At(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 8 |
         static_cast<unsigned char>(bytes[at + 1]);
}

std::uint64_t u64At(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint64_t>(u32At(bytes, at)) << 32 | u32At(bytes, at + 4);
}

SmartRulesError errorAt(std::string_view value, std::string_view what, std::size_t at) {
  return SmartRulesError{std::string(value) + " " + std::string(what) + " at byte " + std::to_string(at)};
}

// Compares whole values, so two test bits set together, such as 0x3, are refused.
bool isKnownTest(std::uint32_t test, bool text) {
  using namespace smart_action;
  if (text) return test == kIs || test == kContains || test == kStartsWith || test == kEndsWith;
  return test == kIs || test == kGreater || test == kLess || test == kInRange || test == kInTheLast ||
         test == kHasBits || test == kMaskedEquals;
}

bool isKnownSelection(std::uint32_t selection) {
  for (std::uint32_t known : {0x02, 0x05, 0x06, 0x07, 0x09, 0x15, 0x19, 0x1A, 0x1C}) {
    if (selection == known) return true;
  }
  return false;
}

class CriteriaReader {
 public:
  explicit CriteriaReader(std::string_view bytes) : bytes_(bytes) {}

  // The rule list in bytes_[start, end), `depth` groups down.
  bool list(std::size_t start, std::size_t end, int depth, SmartRuleList& out) {
    // Needs `start <= end`, as the unsigned difference would wrap otherwise.
    if (end - start < kListHeader) return fail("cut short", end);
    if (bytes_.substr(start, 4) != "SLst") return fail("not a rule list", start);
    std::uint32_t count = u32At(bytes_, start + 8);
    std::uint32_t mode = u32At(bytes_, start + 12);
    if (mode > 1) return fail("unknown match mode", start + 12);
    out.any = mode == 1;
    // Every rule takes a header at least, so a count that cannot fit is
    // refused before anything is reserved for it.
    if (count > (end - start - kListHeader) / kRuleHeader) return fail("rule count overruns", start + 8);
    // Nested lists fill their own vectors, so the `rule` reference below stays valid during the
    // recursion.
    out.rules.reserve(count);
    std::size_t at = start + kListHeader;
    for (std::uint32_t i = 0; i < count; ++i) {
      // The count check allowed for headers only; the data of earlier rules may have used up the
      // room for this one.
      if (end - at < kRuleHeader) return fail("cut short", end);
      SmartRule& rule = out.rules.emplace_back();
      rule.field = u32At(bytes_, at);
      rule.action = u32At(bytes_, at + 4);
      std::uint32_t length = u32At(bytes_, at + kLengthAt);
      std::size_t data = at + kRuleHeader;
      // Compared by subtraction, so a huge length cannot overflow a sum. The header check above
      // keeps `data` at or below `end`.
      if (length > end - data) return fail("length overruns", at + kLengthAt);
      std::uint32_t known = smart_action::kText | smart_action::kNegated | 0xFFF;
      // A group's action is checked against the tests for numbers, and its text bit is refused
      // separately.
      if ((rule.action & ~known) != 0 || !isKnownTest(rule.test(), rule.isText() && !rule.isGroup()) ||
          (rule.isGroup() && rule.isText())) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(rule.action));
        return fail(std::string("unknown action ") + hex, at + 4);
      }
      if (rule.isGroup()) {
        // The outermost list has depth 0, so 32 levels of groups pass and the 33rd is refused.
        if (depth == kMaxDepth) return fail("nested deeper than 32", data);
        // The group's data becomes the bounds of the inner list, so its rules cannot read into the
        // next outer rule.
        if (!list(data, data + length, depth + 1, rule.group)) return false;
      } else if (rule.isText()) {
        if (!text(data, length, rule.text)) return false;
      } else {
        if (length < kNumberData) return fail("cut short", data + length);
        // Each end takes 24 bytes, three numbers of 8: `from` fills bytes 0 to 23 of the data and
        // `to` 24 to 47.
        rule.from = valueAt(data);
        rule.to = valueAt(data + 24);
      }
      // Steps by the stated length, not by what was read, so extra bytes after the two ends are
      // skipped.
      at = data + length;
    }
    return true;
  }

  SmartRulesError error() const { return error_; }

 private:
  SmartValue valueAt(std::size_t at) const {
    return SmartValue{u64At(bytes_, at), static_cast<std::int64_t>(u64At(bytes_, at + 8)), u64At(bytes_, at + 16)};
  }

  // UTF-16 big-endian, every surrogate paired.
  bool text(std::size_t at, std::size_t length, std::string& out) {
    if (length % 2 != 0) return fail("text not UTF-16", at + length - 1);
    // An upper bound: a two-byte unit makes at most three bytes of UTF-8, and a four-byte pair
    // makes four.
    out.reserve(length * 3 / 2);
    for (std::size_t i = at; i < at + length; i += 2) {
      std::uint32_t unit = u16At(bytes_, i);
      if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("text not UTF-16", i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high surrogate at the very end gets 0 as its partner, which the range check then
        // refuses.
        std::uint32_t low = i + 2 < at + length ? u16At(bytes_, i + 2) : 0;
        if (low < 0xDC00 || low > 0xDFFF) return fail("text not UTF-16", i);
        // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      char utf8[4];
      out.append(utf8, plist::putUtf8(utf8, unit));
    }
    return true;
  }

  // Returns false so that a caller can report and leave in one statement. Outer lists pass the
  // false on without calling this again, so the innermost message survives.
  bool fail(std::string_view what, std::size_t at) {
    error_ = errorAt("Smart Criteria", what, at);
    return false;
  }

  std::string_view bytes_;
  SmartRulesError error_;
};

}  // namespace

std::variant<SmartInfo, SmartRulesError> decodeSmartInfo(std::string_view bytes) {
  if (bytes.size() < kInfoBytes) return errorAt("Smart Info", "cut short", bytes.size());
  auto flag = [&](std::size_t at) { return bytes[at] != 0; };
  SmartInfo info;
  info.liveUpdating = flag(0);
  info.rulesApply = flag(1);
  info.limited = flag(2);
  info.limitUnit = static_cast<std::uint8_t>(bytes[3]);
  info.selection = u32At(bytes, 4);
  info.limitValue = u32At(bytes, 8);
  info.onlyChecked = flag(12);
  info.reversed = flag(13);
  info.genius = flag(14);
  // Checked only for a limited list; otherwise any byte is kept. `smartLimitText` uses the unit as
  // an index into its table, so it relies on this range.
  if (info.limited && (info.limitUnit < 1 || info.limitUnit > 5)) {
    return errorAt("Smart Info", "unknown limit unit", 3);
  }
  if (info.limited && !isKnownSelection(info.selection)) return errorAt("Smart Info", "unknown selection", 4);
  return info;
}

std::variant<SmartRuleList, SmartRulesError> decodeSmartCriteria(std::string_view bytes) {
  // Nested lists read from the same bytes, so an error's position counts from the start of the
  // whole value, not of the group.
  SmartRuleList list;
  CriteriaReader reader(bytes);
  if (!reader.list(0, bytes.size(), 0, list)) return reader.error();
  return list;
}

bool isSmartPlaylist(plist::Value playlist) { return playlist.objectForKey("Smart Info").is(plist::Kind::Data); }

std::variant<SmartPlaylist, SmartRulesError> decodeSmartPlaylist(plist::Value playlist) {
  auto info = decodeSmartInfo(playlist.objectForKey("Smart Info").data());
  if (auto* error = std::get_if<SmartRulesError>(&info)) return std::move(*error);
  SmartPlaylist smart{std::get<SmartInfo>(info), {}};
  // Returns before the criteria are looked up, so a Genius list decodes even without them.
  if (smart.info.genius) return smart;
  plist::Value criteria = playlist.objectForKey("Smart Criteria");
  // A value of another kind is reported as missing too.
  if (!criteria.is(plist::Kind::Data)) return errorAt("Smart Criteria", "missing", 0);
  auto rules = decodeSmartCriteria(criteria.data());
  if (auto* error = std::get_if<SmartRulesError>(&rules)) return std::move(*error);
  smart.rules = std::move(std::get<SmartRuleList>(rules));
  return smart;
}
