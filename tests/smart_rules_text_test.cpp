/*
 * Checks the text that smart playlist rules and limits are turned into, from bytes built by the
 * smart_maker helpers. written decodes criteria and settings, joins them in a SmartPlaylist and
 * returns the text of smartRulesText; one does so for a single rule. The main test compares each
 * text and then hands it to WhereExpression::parse, so the writer and the query parser must agree.
 * Limits take a path of their own, from decodeSmartInfo straight to smartLimitText.
 */
#include "library/smart_rules_text.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "query/where_expression.h"
#include "tests/smart_rules_maker.h"

namespace {

using namespace smart_maker;

// The rules of `criteria` under settings `settings`, as -where writes them, in a
// library an hour ahead of UTC.
std::string written(const std::string& criteria, const std::string& settings = info()) {
  // Criteria that fail to decode come back as an "error: " text, so the comparison shows the
  // reason. Settings get no such care: std::get throws if they do not decode.
  auto rules = decodeSmartCriteria(criteria);
  if (auto* error = std::get_if<SmartRulesError>(&rules)) return "error: " + error->message;
  SmartPlaylist smart{std::get<SmartInfo>(decodeSmartInfo(settings)), std::get<SmartRuleList>(rules)};
  // The 3600 seconds are subtracted from absolute dates: midnight on 2020-01-01 is written as
  // 23:00 on the day before.
  return smartRulesText(smart, 3600).text;
}

// The rule stands alone in an "all" list, so no "and" or outer brackets of the list appear; any
// brackets in the text come from the rule itself.
std::string one(std::uint32_t field, std::uint32_t action, const std::string& data) {
  return written(list(false, {rule(field, action, data)}));
}

// Flags combined with the low bits of an action: kText | kNot | 0x2 is 0x03000002, a negated text
// match.
constexpr std::uint32_t kText = 0x01000000;
constexpr std::uint32_t kNot = 0x02000000;

TEST(SmartRulesText, EachRuleAsTheQueryLanguageWritesIt) {
  // 2020-01-01T00:00:00 and 2020-06-30T12:30:00 in the library's clock.
  const std::uint64_t newYear = 3660681600;
  // Both dates count seconds from the start of 1904. This one is newYear plus 181 days (15638400)
  // and 12.5 hours (45000).
  const std::uint64_t midsummer = 3676365000;
  // rules holds the text already written, not the criteria: one and written run while the table is
  // being built, before the first comparison.
  struct Case {
    std::string rules;
    const char* text;
  };
  // Escaping has two layers: a pattern's [ or ? gets a backslash, which is doubled inside the
  // quoted string. A missing number counts as 0, so "< 5" must also admit a missing key, while ">
  // 0" need not. For media kinds with action 0x800, the first number is the mask and the second
  // the bits that must be set: 0x208006 with 0x2 asks for movie and rules out podcast, rental and
  // itunes u. Bits that match no kind give a condition that never holds.
  const Case cases[] = {
      // Texts, quoted; a pattern's own characters escaped.
      {one(0x02, kText | 0x1, utf16(u"a*b")), "Name = \"a*b\""},
      {one(0x02, kText | 0x1, utf16(u"say \"hi\" \\ x")), "Name = \"say \\\"hi\\\" \\\\ x\""},
      {one(0x04, kText | 0x2, utf16(u"50% [live]?")), "Artist ~ \"*50% \\\\[live]\\\\?*\""},
      {one(0x04, kText | kNot | 0x2, utf16(u"x")), "Artist !~ \"*x*\""},
      {one(0x03, kText | 0x4, utf16(u"Best")), "Album ~ \"Best*\""},
      {one(0x03, kText | kNot | 0x4, utf16(u"Best")), "Album !~ \"Best*\""},
      {one(0x03, kText | 0x8, utf16(u"Live")), "Album ~ \"*Live\""},
      {one(0x08, kText | kNot | 0x1, utf16(u"Jazz")), "Genre != \"Jazz\""},
      // A missing text is "", a missing number 0: said where it counts.
      {one(0x08, kText | 0x1, ""), "(not Genre or Genre = \"\")"},
      {one(0x08, kText | kNot | 0x1, ""), "(Genre and Genre != \"\")"},
      {one(0x16, 0x40, numbers(5, 5)), "(not \"Play Count\" or \"Play Count\" < 5)"},
      {one(0x16, kNot | 0x1, numbers(0, 0)), "(\"Play Count\" and \"Play Count\" != 0)"},
      {one(0x16, 0x1, numbers(3, 3)), "\"Play Count\" = 3"},
      {one(0x16, 0x10, numbers(0, 0)), "\"Play Count\" > 0"},
      {one(0x16, kNot | 0x10, numbers(5, 5)), "not (\"Play Count\" > 5)"},
      {one(0x16, 0x100, numbers(0, 3)), "(not \"Play Count\" or (\"Play Count\" >= 0 and \"Play Count\" <= 3))"},
      {one(0x07, 0x100, numbers(1990, 1999)), "(Year >= 1990 and Year <= 1999)"},
      {one(0x19, 0x10, numbers(60, 60)), "Rating > 60"},
      // Dates: the library's clock times as UTC instants, and `in last`.
      {one(0x10, 0x10, numbers(newYear, newYear)), "\"Date Added\" > 2019-12-31T23:00:00"},
      {one(0x17, 0x40, numbers(newYear, newYear)), "\"Play Date UTC\" < 2019-12-31T23:00:00"},
      {one(0x0A, 0x100, numbers(newYear, midsummer)),
       "(\"Date Modified\" >= 2019-12-31T23:00:00 and \"Date Modified\" <= 2020-06-30T11:30:00)"},
      {one(0x45, kNot | 0x10, numbers(newYear, newYear)), "not (\"Skip Date\" > 2019-12-31T23:00:00)"},
      {one(0x10, 0x200, inTheLast(3, 86400)), "\"Date Added\" in last 3 days"},
      {one(0x17, kNot | 0x200, inTheLast(2, 2628000)), "\"Play Date UTC\" not in last 2 months"},
      {one(0x10, 0x200, inTheLast(3, 3600)), "unknown(0x10)"},
      // Flags.
      {one(0x1F, 0x1, numbers(1, 1)), "Compilation"},
      {one(0x1F, 0x1, numbers(0, 0)), "not Compilation"},
      {one(0x39, kNot | 0x1, numbers(1, 1)), "not Podcast"},
      {one(0x1D, 0x1, numbers(1, 1)), "not Disabled"},
      {one(0x1D, kNot | 0x1, numbers(1, 1)), "Disabled"},
      {one(0x25, 0x1, numbers(1, 1)), "\"Artwork Count\" > 0"},
      {one(0x85, 0x400, numbers(1, 1)), "Location"},
      {one(0x85, 0x400, numbers(2, 2)), "unknown(0x85)"},
      {one(0x16, 0x01000001, utf16(u"5")), "unknown(0x16)"},
      {one(0x9A, 0x1, numbers(1, 1)), "Loved"},
      {one(0x29, 0x1, numbers(0, 0)), "not Purchased"},
      // Playlists, by persistent ID.
      {one(0x28, 0x1, numbers(0x1234, 0x1234)), "playlistid = \"0000000000001234\""},
      {one(0x28, kNot | 0x1, numbers(0xABCDEF0123456789, 0xABCDEF0123456789)), "playlistid != \"ABCDEF0123456789\""},
      // Media kinds: any of the bits; the masked value; exactly the value.
      {one(0x3C, 0x400, numbers(0x21, 0x21)), "(media kind = \"music\" or media kind = \"music video\")"},
      {one(0x3C, 0x400, numbers(0x10, 0x10)), "(media kind and not media kind)"},
      {one(0x3C, kNot | 0x400, numbers(0x4, 0x4)), "not (media kind = \"podcast\")"},
      {one(0x3C, 0x800, numbers(0x208006, 0x2)),
       "(media kind = \"movie\" and not (media kind = \"podcast\" or media kind = \"rental\" or media kind = \"itunes "
       "u\"))"},
      {one(0x3C, 0x1, numbers(0x400000, 0x400000)),
       "(media kind = \"book\" and not (media kind = \"music\" or media kind = \"movie\" or media kind = \"podcast\" "
       "or "
       "media kind = \"audiobook\" or media kind = \"music video\" or media kind = \"tv show\" or media kind = \"home "
       "video\" or media kind = \"rental\" or media kind = \"itunes u\" or media kind = \"pdf\"))"},
      // Fields without a key, or whose unit is not known.
      {one(0x0C, 0x10, numbers(1, 1)), "unknown(0x0C)"},
      {one(0x0D, 0x10, numbers(1, 1)), "unknown(0x0D)"},
      {one(0x4E, kText | 0x1, utf16(u"x")), "unknown(0x4E)"},
      {one(0x86, 0x1, numbers(1, 1)), "unknown(0x86)"},
      // Lists and groups.
      {written(list(true, {rule(0x02, kText | 0x1, utf16(u"a")),
                           rule(0, 1, list(false, {rule(0x1F, 0x1, numbers(1, 1)), rule(0x9A, 0x1, numbers(1, 1))}))})),
       "Name = \"a\" or (Compilation and Loved)"},
      {written(list(true, {rule(0x1F, 0x1, numbers(1, 1)), rule(0x9A, 0x1, numbers(1, 1))}),
               info(false, 3, 2, 0, true)),
       "(Compilation or Loved) and not Disabled"},
      {written(list(false, {}), info(false, 3, 2, 0, true)), "not Disabled"},
      {written(list(false, {})), ""},
      // An empty group: all of none holds, any of none does not.
      {written(list(true, {rule(0, 1, list(false, {})), rule(0, 1, list(true, {}))})),
       "(media kind or not media kind) or (media kind and not media kind)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rules, c.text);
    // Every text but an unknown field's, or none, is an expression -where takes.
    if (c.rules.empty()) continue;
    // Comparing with the table alone would accept a text that is expected but malformed; parsing
    // it shows that the query language takes it.
    auto parsed = WhereExpression::parse(c.rules);
    // This checks both directions: a text with "unknown(" in it must be refused, and one without
    // it must parse.
    EXPECT_EQ(std::holds_alternative<WhereExpression>(parsed), c.rules.find("unknown(") == std::string::npos)
        << c.rules;
  }
}

// The same rule is written under two settings that each suppress it: byte 1 cleared, so the rules
// do not apply, and byte 14 set, the genius flag. Both give an empty text, not an error.
TEST(SmartRulesText, RulesThatDoNotApplyAndGeniusListsWriteNone) {
  const std::string rules = list(false, {rule(0x1F, 0x1, numbers(1, 1))});
  std::string off = info();
  off[1] = 0;
  EXPECT_EQ(written(rules, off), "");
  std::string genius = info();
  genius[14] = 1;
  EXPECT_EQ(written(rules, genius), "");
  // Calls smartRulesText directly because written keeps only the text and drops the unknown flag,
  // which is what tells a caller that some rule could not be expressed.
  auto unknown = smartRulesText(
      SmartPlaylist{std::get<SmartInfo>(decodeSmartInfo(info())),
                    std::get<SmartRuleList>(decodeSmartCriteria(list(false, {rule(0x0C, 0x10, numbers(1, 1))})))},
      0);
  EXPECT_TRUE(unknown.unknown);
}

// The selection gives the sort key with its usual direction, and reversed turns it: 0x1A with
// reversed set sorts by "Play Date UTC asc". Selection 0x02 writes no sort at all.
TEST(SmartRulesText, TheLimitAsOptions) {
  struct Case {
    std::string settings;
    const char* limit;
  };
  // Unit 3 counts items and is written as a bare number; the other units add a word and so need
  // quotes, as in '30 minutes'. With the limit off, the text is empty even though a selection and
  // a value are present.
  const Case cases[] = {
      {info(true, 3, 0x19, 25), "-sort 'Play Count desc' -limit 25"},
      {info(true, 1, 0x05, 30), "-sort 'Name asc' -limit '30 minutes'"},
      {info(true, 2, 0x06, 1), "-sort 'Album asc' -limit '1 MB'"},
      {info(true, 4, 0x07, 2), "-sort 'Artist asc' -limit '2 hours'"},
      {info(true, 5, 0x09, 4), "-sort 'Genre asc' -limit '4 GB'"},
      {info(true, 3, 0x15, 10), "-sort 'Date Added desc' -limit 10"},
      {info(true, 3, 0x1A, 500, false, true), "-sort 'Play Date UTC asc' -limit 500"},
      {info(true, 3, 0x1C, 5, false, true), "-sort 'Rating asc' -limit 5"},
      {info(true, 3, 0x02, 5), "-limit 5"},
      {info(false, 3, 0x19, 25), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(smartLimitText(std::get<SmartInfo>(decodeSmartInfo(c.settings))), c.limit);
  }
}

}  // namespace
