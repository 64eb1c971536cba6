/*
 * Checks how smart playlist rules and settings are decoded, by comparing the decoder's result with
 * texts written by hand. The first test takes playlists out of exported library files, located by
 * exportPath, and decodes them whole; the others feed decodeSmartCriteria and decodeSmartInfo with
 * bytes built by the smart_maker helpers. The overloads of shown turn a rule list or an error into
 * one string, so accepted and refused criteria are compared in the same way. The byte positions in
 * the expected errors follow from the maker's layout: a list head of 136 bytes, then 56 bytes of
 * rule head before each rule's data.
 */
#include "library/smart_rules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "plist/plist_reader.h"
#include "tests/smart_rules_maker.h"

namespace {

using namespace smart_maker;

// Gives upper-case digits with no prefix and no padding, so 1990 becomes "7C6". A 64-bit value
// needs at most 16 digits and a terminator, which the 24 bytes hold.
std::string hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

// The value is in hexadecimal but date and units are in decimal, with a minus sign for a date in
// the past: inTheLast(2, 604800) reads "2DAE2DAE2DAE2DAE,-2,604800", two units of one week back.
std::string ends(const SmartValue& value) {
  return hex(value.value) + "," + std::to_string(value.date) + "," + std::to_string(value.units);
}

// A list as "all[rule; rule]", a rule as "FIELD ACTION data" in hexadecimal.
std::string shown(const SmartRuleList& list) {
  // The match mode opens the bracket and the return closes it, so a group inside a rule carries
  // its own mode and an empty list still reads "all[]".
  std::string out = list.any ? "any[" : "all[";
  for (std::size_t i = 0; i < list.rules.size(); ++i) {
    const SmartRule& rule = list.rules[i];
    if (i > 0) out += "; ";
    // hex does not pad, so fields below 0x10 get their second digit here: 8 reads "08" and a
    // group's 0 reads "00". Actions stay unpadded, as in "3C 400".
    if (rule.field < 0x10) out += '0';
    out.append(hex(rule.field)).append(" ").append(hex(rule.action)).append(" ");
    // A group recurses into its own list. The depth is bounded, because the decoder refuses lists
    // nested deeper than 32.
    if (rule.isGroup())
      out += shown(rule.group);
    else if (rule.isText())
      out.append("\"").append(rule.text).append("\"");
    else
      out += ends(rule.from) + " " + ends(rule.to);
  }
  return out + "]";
}

// Takes the decoder's result as it is. The "error: " prefix cannot be mistaken for a list, which
// starts with "any[" or "all[".
std::string shown(const std::variant<SmartRuleList, SmartRulesError>& decoded) {
  if (auto* error = std::get_if<SmartRulesError>(&decoded)) return "error: " + error->message;
  return shown(std::get<SmartRuleList>(decoded));
}

// The export's file: the copy in the project, else the shared one.
std::string exportPath(const std::string& file) {
  // Only the project's copy is tested for existence. The shared path is returned unchecked, so the
  // caller has to test it before reading.
  std::string own = std::string(TESTDATA_DIR) + "/real-libraries/" + file;
  if (std::filesystem::exists(own)) return own;
  return std::string(SHARED_TESTDATA_DIR) + "/real-libraries/" + file;
}

}  // namespace

// Every smart playlist of the real exports, with every field and action they use.
TEST(SmartRules, TheExportsListsDecode) {
  // The persistent ID picks the playlist within the file; rules is what shown has to return for
  // it, character for character.
  struct Case {
    const char* file;
    const char* persistentId;
    const char* rules;
  };
  // Reading the first row: field 07 with action 100 runs from 7C6 to 7CF, the years 1990 to 1999,
  // and the rule with field 00 is a group that holds when either of its two tests on field 3C
  // does.
  const Case cases[] = {
      {"lastfm-itunes-11.1.3.xml", "11A137AEDD7F7BAB",
       "all[07 100 7C6,0,1 7CF,0,1; 00 1 any[3C 400 1,0,1 1,0,1; 3C 400 20,0,1 20,0,1]]"},
      {"lastfm-itunes-11.1.3.xml", "7D31A640CD8C6929",
       "all[00 1 any[3C 400 1,0,1 1,0,1; 3C 400 20,0,1 20,0,1]; 00 1 any[08 1000001 \"Classical\"; 08 1000001 "
       "\"Klassiek\"; 08 1000001 \"Classique\"; 08 1000001 \"Klassik\"; 08 1000001 \"Classica\"; 08 1000001 "
       "\"クラシック\"; 08 1000001 \"Clásica\"; 08 1000001 \"Klassisk\"; 08 1000001 \"Clássica\"; 08 1000001 "
       "\"Klassiskt\"; 08 1000001 \"Классическая\"; 08 1000001 \"Klasyczna\"; 08 1000001 \"Klassinen\"; 08 1000001 "
       "\"Klasik\"; 08 1000001 \"Klasszikus\"; 08 1000001 \"Vážná hudba\"; 08 1000001 \"كلاسيكي\"]]"},
      {"lastfm-itunes-11.1.3.xml", "4A8CDA4EC5AE794E", "any[19 10 3C,0,1 3C,0,1]"},
      {"lastfm-itunes-11.1.3.xml", "65C365A443369052",
       "all[10 200 2DAE2DAE2DAE2DAE,-2,604800 2DAE2DAE2DAE2DAE,0,1; 39 2000001 1,0,1 1,0,1]"},
      {"lastfm-itunes-11.1.3.xml", "E5E667D2A260A1E0",
       "all[17 200 2DAE2DAE2DAE2DAE,-2,604800 2DAE2DAE2DAE2DAE,0,1; 39 2000001 1,0,1 1,0,1]"},
      {"lastfm-itunes-11.1.3.xml", "DBC2B44A5BD1CDF6", "all[39 2000001 1,0,1 1,0,1; 16 10 0,0,1 0,0,1]"},
      {"libpytunes-itunes-12.6.xml", "13DFFE3AC910B53B",
       "all[3C 400 1021B1,0,1 1021B1,0,1; 3C 2000400 208004,0,1 208004,0,1]"},
      {"libpytunes-itunes-12.6.xml", "ABF8B1A21DD8BD2E", "all[3C 400 2,0,1 2,0,1; 3C 2000400 20A004,0,1 20A004,0,1]"},
      {"libpytunes-itunes-12.6.xml", "406A621EF5497D54", "all[3C 400 40,0,1 40,0,1; 3C 2000400 20A004,0,1 20A004,0,1]"},
      {"libpytunes-itunes-12.6.xml", "6ECC7561C134F121", "all[3C 400 8,0,1 8,0,1; 3C 2000400 20A004,0,1 20A004,0,1]"},
      {"libpytunes-itunes-12.6.xml", "212E1389BC9A3FE2",
       "all[07 100 7C6,0,1 7CF,0,1; 00 1 any[3C 400 1,0,1 1,0,1; 3C 400 20,0,1 20,0,1]]"},
      {"libpytunes-itunes-12.6.xml", "5EC2D4D05FD7AB2D",
       "all[00 1 any[3C 1 1,0,1 1,0,1; 3C 1 20,0,1 20,0,1]; 00 1 any[08 1000001 \"Classical\"; 08 1000001 "
       "\"Klassiek\"; 08 1000001 \"Classique\"; 08 1000001 \"Klassik\"; 08 1000001 \"Classica\"; 08 1000001 "
       "\"クラシック\"; 08 1000001 \"Clásica\"; 08 1000001 \"Klassisk\"; 08 1000001 \"Clássica\"; 08 1000001 "
       "\"Klassiskt\"; 08 1000001 \"Классическая\"; 08 1000001 \"Klasyczna\"; 08 1000001 \"Klassinen\"; 08 1000001 "
       "\"Klasik\"; 08 1000001 \"Klasszikus\"; 08 1000001 \"Vážná hudba\"; 08 1000001 \"كلاسيكي\"]]"},
      {"libpytunes-itunes-12.6.xml", "C8DB77D7F17CA674",
       "all[00 1 any[3C 1 1,0,1 1,0,1; 3C 1 20,0,1 20,0,1]; 00 1 all[08 1000002 \"Jazz\"]]"},
      {"playlister-itunes-12.9.5.xml", "DCF3757CD5792CD7",
       "all[3C 400 1021B1,0,1 1021B1,0,1; 3C 2000400 208004,0,1 208004,0,1; 85 400 1,0,1 1,0,1]"},
      {"playlister-itunes-12.9.5.xml", "F9B26FEF7D4F5657",
       "all[3C 400 1021B1,0,1 1021B1,0,1; 3C 2000400 208004,0,1 208004,0,1]"},
      {"playlister-itunes-12.9.5.xml", "1C90CF920D438EB5",
       "all[3C 400 2,0,1 2,0,1; 3C 2000400 20A004,0,1 20A004,0,1; 85 400 1,0,1 1,0,1]"},
      {"playlister-itunes-12.9.5.xml", "2AAFBDCEF1BB5BA3", "all[3C 400 2,0,1 2,0,1; 3C 2000400 20A004,0,1 20A004,0,1]"},
      {"playlister-itunes-12.9.5.xml", "648A765BCD27F3DF",
       "all[3C 400 40,0,1 40,0,1; 3C 2000400 20A004,0,1 20A004,0,1; 85 400 1,0,1 1,0,1]"},
      {"playlister-itunes-12.9.5.xml", "197E47E0321FCAA3",
       "all[3C 400 40,0,1 40,0,1; 3C 2000400 20A004,0,1 20A004,0,1]"},
      {"playlister-itunes-12.9.5.xml", "C69A63FA791DCBBF", "all[3C 400 8,0,1 8,0,1; 3C 2000400 20A004,0,1 20A004,0,1]"},
      {"plistjs-itunes-9.0.3-small.xml", "CBEA1F13379F04CD",
       "all[3C 400 1021B1,0,1 1021B1,0,1; 3C 2000800 2004,0,1 4,0,1; 3C 2000800 202000,0,1 200000,0,1]"},
      {"plistjs-itunes-9.0.3-small.xml", "619F42A5429501E0", "any[3C 800 208006,0,1 2,0,1]"},
      {"plistjs-itunes-9.0.3-small.xml", "2A3B4D9E7DF7E1DC", "any[3C 800 208044,0,1 40,0,1]"},
      {"plistjs-itunes-9.0.3-small.xml", "F6C03EFBF4BEB1F4",
       "all[07 100 7C6,0,1 7CF,0,1; 00 1 any[3C 400 1,0,1 1,0,1; 3C 400 20,0,1 20,0,1]]"},
      {"plistjs-itunes-9.0.3-small.xml", "9501F232E8586901",
       "all[00 1 any[3C 400 1,0,1 1,0,1; 3C 400 20,0,1 20,0,1]; 00 1 any[08 1000001 \"Classical\"; 08 1000001 "
       "\"Klassiek\"; 08 1000001 \"Classique\"; 08 1000001 \"Klassik\"; 08 1000001 \"Classica\"; 08 1000001 "
       "\"クラシック\"; 08 1000001 \"Clásica\"]]"},
      {"plistjs-itunes-9.0.3-small.xml", "8E2AFE4E1C2ABB13", "all[3C 400 20,0,1 20,0,1]"},
      {"plistjs-itunes-9.0.3-small.xml", "CCC0C1B6CCEA8937", "any[19 10 3C,0,1 3C,0,1]"},
      {"plistjs-itunes-9.0.3-small.xml", "3440763CBB97D6F6",
       "all[10 200 2DAE2DAE2DAE2DAE,-2,604800 2DAE2DAE2DAE2DAE,0,1; 39 2000001 1,0,1 1,0,1]"},
      {"plistjs-itunes-9.0.3-small.xml", "9C418444F8C06D46",
       "all[17 200 2DAE2DAE2DAE2DAE,-2,604800 2DAE2DAE2DAE2DAE,0,1; 39 2000001 1,0,1 1,0,1]"},
      {"plistjs-itunes-9.0.3-small.xml", "B8A41A971A08EFE9", "all[39 2000001 1,0,1 1,0,1; 16 10 0,0,1 0,0,1]"},
      {"tracklist-music-1.0.6.xml", "6EC058CD04B49837",
       "all[00 1 any[3C 400 1,0,1 1,0,1; 3C 400 20,0,1 20,0,1]; 00 1 any[08 1000001 \"Classical\"; 08 1000001 "
       "\"Klassiek\"; 08 1000001 \"Classique\"; 08 1000001 \"Klassik\"; 08 1000001 \"Classica\"; 08 1000001 "
       "\"クラシック\"; 08 1000001 \"Clásica\"; 08 1000001 \"Klassisk\"; 08 1000001 \"Clássica\"; 08 1000001 "
       "\"Klassiskt\"; 08 1000001 \"Классическая\"; 08 1000001 \"Klasyczna\"; 08 1000001 \"Klassinen\"; 08 1000001 "
       "\"Klasik\"; 08 1000001 \"Klasszikus\"; 08 1000001 \"Vážná hudba\"; 08 1000001 \"كلاسيكي\"]]"},
  };
  // Counts the lists compared, not the rows, since rows whose export is absent are skipped.
  std::size_t decoded = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.persistentId);
    std::string path = exportPath(c.file);
    // An absent export is no failure in itself; the minimum after the loop keeps the test from
    // passing with nothing decoded.
    if (!std::filesystem::exists(path)) continue;
    plist::ReadResult read = plist::readFile(path.c_str());
    // A failed ASSERT returns from the whole test, so the remaining rows are not tried either. The
    // playlists below can only be looked up in a document that was read.
    ASSERT_TRUE(read) << read.describe();
    plist::Value playlists = read.document->root().objectForKey("Playlists");
    // Without this flag, an ID that matches no playlist would skip every comparison and the row
    // would pass unnoticed.
    bool found = false;
    for (std::size_t i = 0; i < playlists.count(); ++i) {
      plist::Value playlist = playlists.objectAtIndex(i);
      // The loop goes on after a match, so if an ID occurs twice in a file, both playlists must
      // decode to the same text.
      if (playlist.objectForKey("Playlist Persistent ID").text() != c.persistentId) continue;
      found = true;
      ASSERT_TRUE(isSmartPlaylist(playlist));
      auto smart = decodeSmartPlaylist(playlist);
      // The streamed message is evaluated only when the assertion fails, which is when the variant
      // does not hold a SmartPlaylist; on success this std::get would throw.
      ASSERT_TRUE(std::holds_alternative<SmartPlaylist>(smart)) << std::get<SmartRulesError>(smart).message;
      EXPECT_EQ(shown(std::get<SmartPlaylist>(smart).rules), c.rules);
      ++decoded;
    }
    EXPECT_TRUE(found);
  }
  // The table has 31 rows, so with one playlist for each ID seven rows may be skipped: 31 - 7 =
  // 24. That allows for either export with seven rows to be absent, but not for the one with ten.
  EXPECT_GE(decoded, 24u);
}

// Builds settings with info(), whose arguments land at fixed bytes: the limit flag at 2, the unit
// at 3, the selection at 4 to 7, the limit value at 8 to 11. Each field is then read back by name.
TEST(SmartRules, SettingsDecode) {
  // Top 25 Most Played: 25 items by plays; libpytunes' Jazz: 500 by last played, reversed.
  auto top = decodeSmartInfo(info(true, 3, 0x19, 25));
  ASSERT_TRUE(std::holds_alternative<SmartInfo>(top));
  const SmartInfo& settings = std::get<SmartInfo>(top);
  // info() sets bytes 0 and 1 in every value it makes, so rulesApply is expected without an
  // argument for it.
  EXPECT_TRUE(settings.rulesApply && settings.limited);
  EXPECT_EQ(settings.limitUnit, 3);
  EXPECT_EQ(settings.selection, 0x19u);
  EXPECT_EQ(settings.limitValue, 25u);
  EXPECT_FALSE(settings.onlyChecked || settings.reversed || settings.genius);
  // 500 is 0x1F4 and fills two bytes of the big-endian limit value. The last two arguments set
  // bytes 12 and 13, which are checked together below.
  auto jazz = decodeSmartInfo(info(true, 3, 0x1A, 500, true, true));
  ASSERT_TRUE(std::holds_alternative<SmartInfo>(jazz));
  EXPECT_TRUE(std::get<SmartInfo>(jazz).onlyChecked && std::get<SmartInfo>(jazz).reversed);
  std::string genius = info();
  // info() has no argument for byte 14 and leaves it 0, so the flag is set by hand.
  genius[14] = 1;
  EXPECT_TRUE(std::get<SmartInfo>(decodeSmartInfo(genius)).genius);
}

// The actions never seen in an export, and texts beyond the first plane.
TEST(SmartRules, UnconfirmedActionsDecode) {
  // The list mixes text, number and relative date rules, so each rule's data length, from 8 bytes
  // for "Live" to 68 for numbers, must be honoured for the next rule to be found. The last text
  // starts with a surrogate pair, two UTF-16 units for one character.
  std::string criteria =
      list(false, {rule(0x02, 0x01000004, utf16(u"Intro")), rule(0x03, 0x03000008, utf16(u"Live")),
                   rule(0x05, 0x40, numbers(128, 128)), rule(0x0B, 0x02000010, numbers(3, 3)),
                   rule(0x10, 0x02000200, inTheLast(3, 2628000)), rule(0x04, 0x01000002, utf16(u"\xD834\xDD1E clef"))});
  // 128 reads as 80 in hexadecimal, the three units back give the date -3, and the surrogate pair
  // must come out as the single four-byte UTF-8 sequence F0 9D 84 9E.
  EXPECT_EQ(shown(decodeSmartCriteria(criteria)),
            "all[02 1000004 \"Intro\"; 03 3000008 \"Live\"; 05 40 80,0,1 80,0,1; 0B 2000010 3,0,1 3,0,1; "
            "10 2000200 2DAE2DAE2DAE2DAE,-3,2628000 2DAE2DAE2DAE2DAE,0,1; 04 1000002 \"\xF0\x9D\x84\x9E clef\"]");
}

// Values that break a bound: each refused with what stopped it and where.
TEST(SmartRules, BrokenValuesAreRefusedWithTheirPlace) {
  std::string one = list(true, {rule(0x16, 0x10, numbers(5, 5))});  // 136 + 56 + 68 bytes
  std::string overCounted = one;
  // The rule count is big-endian at bytes 8 to 11, so this makes it 2 with one rule present. The
  // 124 bytes after the list head could still hold two rule heads of 56, so the lack shows only at
  // byte 260, where the second would start.
  overCounted[11] = 2;
  std::string overLong = one;
  // The low byte of the rule's data length, which starts at 136 + 52 = 188. It claims 69 bytes
  // where 68 are left.
  overLong[136 + 55] = 69;
  std::string hugeCount = one;
  // The top byte of the count, making it 0x7F000001. That many 56-byte rule heads exceed 32 bits
  // when multiplied out, and the count must still be refused at byte 8.
  hugeCount[8] = '\x7F';
  std::string badMode = one;
  // The match mode fills bytes 12 to 15; list() writes only 0 or 1 there.
  badMode[15] = 2;
  // Wraps one plain rule in `depth` groups, from the inside out. Each wrapping puts 136 + 56 = 192
  // bytes in front of the inner list.
  auto nested = [](int depth) {
    std::string inner = list(false, {rule(0x16, 0x10, numbers(1, 1))});
    for (int i = 0; i < depth; ++i) inner = list(false, {rule(0, 1, inner)});
    return inner;
  };
  // The byte where the 33rd group's data starts.
  const std::string deepAt = std::to_string(33 * 192);
  struct Case {
    std::string bytes;
    std::string expected;
  };
  // The first rule's action is at byte 136 + 4 = 140, its length at 188 and its data at 192. A
  // number rule cut to 47 bytes therefore ends at 239, and a text's second UTF-16 unit is at 194.
  // Positions inside a group count from the start of the whole value: 192 + 136 + 56 + 10 = 394.
  const Case cases[] = {
      {"", "error: Smart Criteria cut short at byte 0"},
      {one.substr(0, 135), "error: Smart Criteria cut short at byte 135"},
      {one.substr(0, 180), "error: Smart Criteria rule count overruns at byte 8"},
      {one.substr(0, 259), "error: Smart Criteria length overruns at byte 188"},
      {"SLSt" + one.substr(4), "error: Smart Criteria not a rule list at byte 0"},
      {overCounted + std::string(50, '\0'), "error: Smart Criteria cut short at byte 310"},
      {overCounted, "error: Smart Criteria cut short at byte 260"},
      {hugeCount, "error: Smart Criteria rule count overruns at byte 8"},
      {overLong, "error: Smart Criteria length overruns at byte 188"},
      {badMode, "error: Smart Criteria unknown match mode at byte 12"},
      {list(false, {rule(0x16, 0x10, numbers(5, 5).substr(0, 47))}), "error: Smart Criteria cut short at byte 239"},
      {list(false, {rule(0x16, 0x3, numbers(5, 5))}), "error: Smart Criteria unknown action 0x00000003 at byte 140"},
      {list(false, {rule(0x16, 0x04000001, numbers(5, 5))}),
       "error: Smart Criteria unknown action 0x04000001 at byte 140"},
      {list(false, {rule(0x08, 0x01000010, utf16(u"Jazz"))}),
       "error: Smart Criteria unknown action 0x01000010 at byte 140"},
      {list(false, {rule(0x16, 0x2, numbers(5, 5))}), "error: Smart Criteria unknown action 0x00000002 at byte 140"},
      {list(false, {rule(0, 0x01000001, list(false, {}))}),
       "error: Smart Criteria unknown action 0x01000001 at byte 140"},
      {list(false, {rule(0x08, 0x01000001, std::string("\0J\0", 3))}),
       "error: Smart Criteria text not UTF-16 at byte 194"},
      {list(false, {rule(0x08, 0x01000001, utf16(u"a\xD834"))}), "error: Smart Criteria text not UTF-16 at byte 194"},
      {list(false, {rule(0x08, 0x01000001, utf16(u"\xDD1E"))}), "error: Smart Criteria text not UTF-16 at byte 192"},
      {list(false, {rule(0, 1, list(false, {rule(0x16, 0x10, numbers(5, 5).substr(0, 10))}))}),
       "error: Smart Criteria cut short at byte 394"},
      {nested(33), "error: Smart Criteria nested deeper than 32 at byte " + deepAt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(shown(decodeSmartCriteria(c.bytes)), c.expected);
  }
  // The other side of the bound: 32 groups decode, while the 33 in the table do not.
  EXPECT_TRUE(std::holds_alternative<SmartRuleList>(decodeSmartCriteria(nested(32))));
  // Returns an empty string for settings that decode, so one comparison serves both outcomes.
  auto infoError = [](std::string_view bytes) {
    auto decoded = decodeSmartInfo(bytes);
    return std::holds_alternative<SmartRulesError>(decoded) ? std::get<SmartRulesError>(decoded).message : "";
  };
  EXPECT_EQ(infoError(info().substr(0, 14)), "Smart Info cut short at byte 14");
  EXPECT_EQ(infoError(info(true, 6)), "Smart Info unknown limit unit at byte 3");
  EXPECT_EQ(infoError(info(true, 3, 0x33)), "Smart Info unknown selection at byte 4");
  // Unit 9 and selection 0x33 are accepted here because the limit is off; with it on, unit 6 and
  // the same selection are refused above.
  EXPECT_EQ(infoError(info(false, 9, 0x33)), "");
}
