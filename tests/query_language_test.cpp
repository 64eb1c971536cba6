/*
 * Checks the query language from the text of an expression to the entries it selects, then the
 * parts beneath it. Most tests are tables: a row's expression goes through WhereExpression::parse,
 * and either the error text or the names of the matching entries are compared with the row.
 * selected() joins the steps: it parses, builds a matcher from the entries' document and the fixed
 * instant kNow, and asks it about one place after another. The other tests call the zone, key,
 * folding, pattern, number and limit code directly. Rows use EXPECT, so one that fails does not
 * hide those after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "queried_entries.h"
#include "query/character_pattern.h"
#include "query/exact_number.h"
#include "query/folded_text.h"
#include "query/library_zone.h"
#include "query/listing_limit.h"
#include "query/where_expression.h"

namespace {

// What `expression` parses to: "" when it parses, else its error.
std::string parseError(const std::string& expression) {
  // The result is a variant that holds either the expression or the error text, so a string in it
  // means the parse failed.
  auto parsed = WhereExpression::parse(expression);
  if (const auto* error = std::get_if<std::string>(&parsed)) return *error;
  return "";
}

// Fixes both the grammar and the wording of its errors, since the whole message is compared. A row
// that parses says nothing of what the expression selects; the WhereMeaning tests do that.
TEST(WhereGrammar, ParsesOrSaysWhereItStops) {
  struct Case {
    std::string expression;
    std::string error;  // "" where it parses
  };
  // Positions start at 1 and count characters, not bytes: in `Artist = joão b` the `b` is
  // character 15, though its byte is the 16th. Where the text ends too soon, the position is one
  // past the end, so the eight characters of `Loved or` give 9. An unclosed quote or parenthesis
  // is reported where it opened: in `x and ((a or (b)) and c` the inner ones close and the one at
  // 7 is left.
  const Case cases[] = {
      {"Loved", ""},
      {"not Disabled", ""},
      {"Play Count >= 10 and Album Artist ~ \"The *\"", ""},
      {"Loved and Play Count > 5", ""},
      {"NOT (a Or b) AnD c", ""},
      {"a=1 and b!=2 and c<3 and d<=4 and e>5 and f>=6 and g~x and h!~y", ""},
      {"\"Play Count\" = 5", ""},
      {"\"a \\\"quoted\\\" \\\\ key\" and \"back\\slash\"", ""},
      {"Date Added > 30 DAYS AGO or Date Added < 1.5 week ago or Date Added < -2 years ago", ""},
      {"d = 2023-02 or d = 2023-02-28 or d = 2023-02-28T10:00 or d = 2023-02-28T10:00:59Z or d = 2024-02-29Z", ""},
      {"Album = 1999-2000 and Name = and", ""},
      {"Name = )x", "expected a value at character 8"},
      {"Name = true or Name = FALSE or x = -1e-3 or x = +7.25E+2", ""},
      {"Größe > 3", ""},
      {"Play Count 5", ""},  // a key of three words, present or not
      {"", "expected a key at character 1"},
      {"   ", "expected a key at character 4"},
      {"and", "expected a key at character 1"},
      {"= 5", "expected a key at character 1"},
      {"a and ()", "expected a key at character 8"},
      {"Loved or", "expected a key at character 9"},
      {"Name =", "expected a value at character 7"},
      {"Name = (x)", "expected a value at character 8"},
      {"Name = \"abc", "unclosed quote at character 8"},
      {"\"Play Count = 5", "unclosed quote at character 1"},
      {"(Name = a", "unclosed parenthesis at character 1"},
      {"x and ((a or (b)) and c", "unclosed parenthesis at character 7"},
      {"Name ! a", "unknown operator at character 6"},
      {"Name !> a", "unknown operator at character 6"},
      {"Date Added in last 2 weeks and Play Date UTC NOT IN LAST 3 Months", ""},
      {"Date in = 5 or Date in last 1 day or Date Added > 2 months ago", ""},
      {"Date in last x days", "expected a whole number at character 14"},
      {"Date in last 1.5 days", "expected a whole number at character 14"},
      {"Date in last -1 days", "expected a whole number at character 14"},
      {"Date in last 2 years", "unknown unit \"years\" at character 16 (day, week, month)"},
      {"Date in last 2", "unknown unit at character 15 (day, week, month)"},
      {"Date > 3 parsecs ago", "unknown unit \"parsecs\" at character 10 (day, week, month, year)"},
      {"Date > 3 days", "expected \"ago\" at character 14"},
      {"Date > 3 days since", "expected \"ago\" at character 15"},
      {"Date = 2023-02-30", "not a date at character 8"},
      {"Date = 2023-02-29", "not a date at character 8"},
      {"Date = 0000-01", "not a date at character 8"},
      {"Date = 2023-13", "not a date at character 8"},
      {"Date = 2023-01-01T24:00", "not a date at character 8"},
      {"Name = a b", "unexpected \"b\" at character 10"},
      {"Name = a)", "unexpected \")\" at character 9"},
      {"Play not Count", "unexpected \"not\" at character 6"},
      {"\"Name\" x", "unexpected \"x\" at character 8"},
      {"Artist = joão b", "unexpected \"b\" at character 15"},
      {std::string(300, '(') + "a" + std::string(300, ')'), "too deeply nested at character 257"},
      {[] {
         // Parentheses and `not` share a depth limit of 256. The 257th parenthesis above stands at
         // character 257; here 256 times the four characters of `not ` make 1024, so the 257th
         // `not` begins at 1025.
         std::string nots;
         for (int i = 0; i < 300; ++i) nots += "not ";
         return nots + "a";
       }(),
       "too deeply nested at character 1025"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseError(c.expression), c.error) << c.expression;
}

// `b` is written twice but listed once, at its first place. A bare and a quoted key are told
// apart, and `path` and `PATH` count as two because their spelling differs.
TEST(WhereGrammar, GivesItsKeysOnceInTheOrderWritten) {
  auto parsed = WhereExpression::parse("b = 1 and \"A\" and (b or path ~ x) and Stars > 2 and PATH");
  // std::get throws if the expression did not parse, so a broken parse fails the test here.
  const auto& keys = std::get<WhereExpression>(parsed).keys();
  // ASSERT, because the lines below index five keys.
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], KeyName::bare("b"));
  EXPECT_EQ(keys[1], KeyName::quoted("A"));
  EXPECT_EQ(keys[2].kind, KeyName::Kind::Path);
  EXPECT_EQ(keys[3].kind, KeyName::Kind::Stars);
  EXPECT_EQ(keys[4].kind, KeyName::Kind::Path);  // written otherwise, so a key of its own
  EXPECT_TRUE(std::get<WhereExpression>(parsed).readsPath());
  // In quotes, `path` is an ordinary key of the entry and not the pseudo-key, so no path is read.
  EXPECT_FALSE(std::get<WhereExpression>(WhereExpression::parse("\"path\"")).readsPath());
}

// 2024-01-01T00:00:00Z, the run's instant for the ages below: far from every
// date of the entries.
constexpr double kNow = 725846400;

// The names of the entries of `entries` that `expression` selects, joined by
// commas.
std::string selected(ArrayEntries& entries, const std::string& expression) {
  auto parsed = WhereExpression::parse(expression);
  // An error comes back as text that no list of names equals, so a row that expects nothing
  // selected cannot pass on an expression that fails to parse.
  if (const auto* error = std::get_if<std::string>(&parsed)) return "error: " + *error;
  // The matcher is made once for the document and serves all its entries; ages such as `3 days
  // ago` count back from kNow.
  auto matcher = std::get<WhereExpression>(parsed).matcher(entries.document(), kNow);
  std::string names;
  for (std::size_t place = 0; place < entries.size(); ++place) {
    if (!matcher.matches(entries, place)) continue;
    if (!names.empty()) names += ',';
    names += entries.nameAt(place);
  }
  return names;
}

// Entries with a value of every kind. "Artist" of A is composed, of B
// decomposed and in capitals.
const char* const kKinds =
    "<dict><key>Name</key><string>A</string><key>Play Count</key><integer>10</integer>"
    "<key>Rating</key><integer>80</integer><key>Loved</key><true/>"
    "<key>Date Added</key><date>2023-03-15T12:00:00Z</date><key>Artist</key><string>Jo\xC3\xA3o Bosco</string>"
    "<key>Album</key><string>1999</string><key>Size</key><integer>9223372036854775807</integer>"
    "<key>Big</key><integer>18446744073709551615</integer><key>Score</key><real>2.5</real>"
    "<key>Blob</key><data>AAEC</data><key>Tags</key><array><string>x</string></array></dict>"
    "<dict><key>Name</key><string>b</string><key>Play Count</key><integer>3</integer>"
    "<key>Rating</key><integer>100</integer><key>Loved</key><false/>"
    "<key>Date Added</key><date>1999-12-31T23:59:59Z</date><key>Artist</key><string>JOA\xCC\x83O</string>"
    "<key>Score</key><real>nan</real><key>Size</key><integer>-9223372036854775808</integer></dict>"
    "<dict><key>Name</key><string>caf\xC3\xA9</string><key>Rating</key><real>60</real>"
    "<key>Album</key><string>30</string></dict>"
    "<dict><key>Name</key><string>D</string><key>playcount</key><integer>1</integer>"
    "<key>Play Count</key><integer>7</integer><key>Rating</key><integer>101</integer></dict>";

// Some values are there to trip a comparison. D has `playcount` 1 before `Play Count` 7, so a bare
// key reads 1 and the quoted one 7. The Score of b is a NaN. Ratings of 80 and 100 make 4 and 5
// stars, while the real 60 and the integer 101 make none.
TEST(WhereMeaning, EachKindOfValueAgainstEachKindOfOperand) {
  // Two paths for four entries: the last two have none, which is what `not path` selects.
  ArrayEntries entries(kKinds, {"/music/a.mp3", "/other/b.mp3"});
  struct Case {
    const char* expression;
    // The names in the order of the entries, joined by commas; "" when none is selected.
    const char* names;
  };
  // An absent key or a value of another kind makes a comparison false, and `!=`, `!~` and `not`
  // true. `9223372036854775807.0` is read as a real and rounds up to 2^63, so the Size of A is
  // below it and not equal. Against a quoted text the order is that of text: Album `30` comes
  // after `200000` because 3 comes after 2. `and` binds tighter than `or`: `Loved or Play Count =
  // 3 and Name = b` keeps A, which the other grouping would drop.
  const Case cases[] = {
      // Keys: bare with case and spaces ignored, the first in the entry's
      // order; quoted exactly.
      {"Play Count >= 7", "A"},
      {"playcount = 3", "b"},
      {"PLAY  COUNT < 5", "b,D"},
      {"\"Play Count\" = 7", "D"},
      {"\"play count\" = 3", ""},
      {"Nothing = 1", ""},
      {"Nothing != 1", "A,b,caf\xC3\xA9,D"},
      {"Nothing !~ *", "A,b,caf\xC3\xA9,D"},
      // Numbers: exact over 64 bits, a NaN false under all but !=.
      {"Size = 9223372036854775807", "A"},
      {"Size > 9223372036854775806", "A"},
      {"Size = 9223372036854775807.0", ""},
      {"Size < 9223372036854775807.0", "A,b"},
      {"Size <= -9223372036854775808", "b"},
      {"Size < -9.2e18", "b"},
      {"Big = 18446744073709551615", "A"},
      {"Big > 18446744073709551614 and Big > -1 and Big < 1.8446744073709552e19", "A"},
      {"Big < 99999999999999999999", "A"},
      {"Score = 2.5", "A"},
      {"Score = 25e-1", "A"},
      {"Score < 3 or Score >= 3", "A"},
      {"Score != 2.5", "b,caf\xC3\xA9,D"},
      {"Play Count = \"10\"", ""},
      {"Play Count = ten", ""},
      {"Play Count = 2023-01", ""},
      {"Play Count < 3 days ago", ""},
      {"Play Count = true", ""},
      {"Play Count ~ 1*", "A,D"},
      // Texts: folded; `=` takes numbers and dates as typed, the orderings
      // texts and words only.
      {"Artist = \"jo\xC3\xA3o bosco\"", "A"},
      {"Artist = \"JOA\xCC\x83O BOSCO\"", "A"},
      {"Artist ~ \"*jo\xC3\xA3o*\"", "A,b"},
      {"Name ~ caf?", "caf\xC3\xA9"},
      {"Name = B", "b"},
      {"Name < b", "A"},
      {"Name >= B", "b,caf\xC3\xA9,D"},
      {"Album = 1999", "A"},
      {"Album > 200000", ""},
      {"Album > \"200000\"", "caf\xC3\xA9"},
      {"Album < 5", ""},
      {"Album < five", "A,caf\xC3\xA9"},
      {"Album = 1999-12", ""},
      {"Name < 3 days ago", ""},
      {"Name ~ 3 days ago", ""},
      // Booleans: = and != against true and false only.
      {"Loved", "A"},
      {"not Loved", "b,caf\xC3\xA9,D"},
      {"Loved = true", "A"},
      {"Loved = FALSE", "b"},
      {"Loved != true", "b,caf\xC3\xA9,D"},
      {"Loved > false or Loved <= true", ""},
      {"Loved = \"true\" or Loved = 1", ""},
      {"Loved ~ t*", "A"},
      // Dates: against dates, years and ages.
      {"Date Added = 2023-03-15", "A"},
      {"Date Added = 2023", "A"},
      {"Date Added = 2023.5", ""},
      {"Date Added < 2000", "b"},
      {"Date Added >= 2000.0", "A"},
      {"Date Added > 400 days ago", "A"},
      {"Date Added < 1 year ago", "b"},
      {"Date Added < 1 weeks ago and Date Added > 1000 weeks ago", "A"},
      {"Date Added > 1 day ago", ""},
      {"Date Added = \"2023-03-15\"", ""},
      {"Date Added ~ 2023-*", "A"},
      // Values of no order: false but for `~` on their text form.
      {"Blob = AAEC or Tags = x or Tags > a", ""},
      {"Blob ~ AAEC", "A"},
      {"Tags ~ \"[*\"", "A"},
      {"Tags", "A"},
      // The pseudo-keys: stars from an integer Rating 0 to 100, path as given.
      {"stars >= 4", "A,b"},
      {"Stars = 4", "A"},
      {"stars", "A,b"},
      {"stars ~ 5", "b"},
      {"\"stars\" = 4", ""},
      {"path ~ /music/*", "A"},
      {"path", "A,b"},
      {"not path", "caf\xC3\xA9,D"},
      {"\"path\"", ""},
      // Operators together.
      {"Loved or Play Count = 3 and Name = b", "A,b"},
      {"(Loved or Play Count = 3) and not Name = b", "A"},
      {"not not Loved", "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(selected(entries, c.expression), c.names) << c.expression;
}

// A date stands for the whole interval it names, down to a single second. `=` means within it, `<`
// before its start, `>` after its end, `<=` before or within, and `>=` within or after.
TEST(WhereMeaning, DatesAgainstTheEdgesOfTheirIntervals) {
  // Entries 1 and 2 lie a second apart around the midnight that begins the leap day, 3 and 4
  // around the one that ends it, and 5 is the last second of 2023. An interval wrong by one second
  // at either edge moves an entry.
  ArrayEntries entries(
      "<dict><key>Name</key><string>1</string><key>D</key><date>2024-02-28T23:59:59Z</date></dict>"
      "<dict><key>Name</key><string>2</string><key>D</key><date>2024-02-29T00:00:00Z</date></dict>"
      "<dict><key>Name</key><string>3</string><key>D</key><date>2024-02-29T23:59:59Z</date></dict>"
      "<dict><key>Name</key><string>4</string><key>D</key><date>2024-03-01T00:00:00Z</date></dict>"
      "<dict><key>Name</key><string>5</string><key>D</key><date>2023-12-31T23:59:59Z</date></dict>");
  struct Case {
    const char* expression;
    const char* names;
  };
  // `2024-02` runs to the end of the 29th, so it holds 1, 2 and 3 and leaves 4 above it. `D >
  // 2023` leaves out 5, which lies within that year though it is later than its first day.
  const Case cases[] = {
      {"D = 2024-02-29", "2,3"},
      {"D < 2024-02-29", "1,5"},
      {"D <= 2024-02-29", "1,2,3,5"},
      {"D > 2024-02-29", "4"},
      {"D >= 2024-02-29", "2,3,4"},
      {"D = 2024-02", "1,2,3"},
      {"D > 2024-02", "4"},
      {"D >= 2024-03", "4"},
      {"D < 2024-02", "5"},
      {"D = 2024-02-29T23:59", "3"},
      {"D < 2024-02-29T23:59", "1,2,5"},
      {"D = 2024-02-29T23:59:59Z", "3"},
      {"D > 2024-02-29T23:59:58", "3,4"},
      {"D = 2024", "1,2,3,4"},
      {"D < 2024", "5"},
      {"D <= 2023", "5"},
      {"D > 2023", "1,2,3,4"},
      {"D = 2023-12-31Z", "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(selected(entries, c.expression), c.names) << c.expression;
}

// The start is moved back to midnight, and there is no upper end: entry 7, months after kNow, is
// in each of these spans. Entry 6 has no D, so it is in none of them and the negated forms select
// it.
TEST(WhereMeaning, InLastCountsFromTheMidnightOfTheDayThatManyUnitsAgo) {
  // kNow is 2024-01-02T00:00:00Z; the library gives no zone, so UTC.
  ArrayEntries entries(
      "<dict><key>Name</key><string>1</string><key>D</key><date>2024-01-01T00:00:00Z</date></dict>"
      "<dict><key>Name</key><string>2</string><key>D</key><date>2023-12-31T23:59:59Z</date></dict>"
      "<dict><key>Name</key><string>3</string><key>D</key><date>2023-12-19T00:00:00Z</date></dict>"
      "<dict><key>Name</key><string>4</string><key>D</key><date>2023-11-02T00:00:00Z</date></dict>"
      "<dict><key>Name</key><string>5</string><key>D</key><date>2023-11-01T23:59:59Z</date></dict>"
      "<dict><key>Name</key><string>6</string><key>E</key><string>2024-01-01</string></dict>"
      "<dict><key>Name</key><string>7</string><key>D</key><date>2024-06-01T00:00:00Z</date></dict>");
  struct Case {
    const char* expression;
    const char* names;
  };
  // One day back from 2024-01-02 starts at 2024-01-01T00:00:00, which takes entry 1 and leaves 2,
  // a second earlier. Two weeks back is 2023-12-19, the very instant of entry 3. `D > 2 months
  // ago` does not go back to midnight: it compares with 04:00 on 2023-11-02 and so drops entry 4,
  // which `in last 2 months` keeps.
  const Case cases[] = {
      {"D in last 1 day", "1,7"},          {"D in last 2 weeks", "1,2,3,7"},
      {"D in last 2 months", "1,2,3,4,7"},  // 2023-11-02T04:00 falls on the 2nd
      {"D not in last 2 months", "5,6"},   {"not D in last 2 months", "5,6"},
      {"D IN LAST 0 DAYS", "7"},           {"E in last 1000 weeks or Name in last 9 days", ""},
      {"D > 2 months ago", "1,2,3,7"},
  };
  for (const Case& c : cases) EXPECT_EQ(selected(entries, c.expression), c.names) << c.expression;
}

// The library's zone from its tracks' two play dates, the one nearest now.
TEST(LibraryZone, IsTheOffsetOfThePlayDatesNearestNow) {
  // Play Date is local seconds since 1904; 2024-01-01T00:00:00Z is 3786912000 of them in UTC.
  int id = 0;
  // `id` is captured by reference so that each track gets a key of its own in the Tracks
  // dictionary.
  auto track = [&id](const char* utc, std::int64_t local) {
    return "<key>" + std::to_string(++id) + "</key><dict><key>Play Date</key><integer>" + std::to_string(local) +
           "</integer><key>Play Date UTC</key><date>" + utc + "</date></dict>";
  };
  // `root` owns the parsed document and has to live until libraryZoneOffset() returns.
  auto zoneOf = [](const std::string& tracks) {
    plist::SharedValue root = readValue("<dict><key>Tracks</key><dict>" + tracks + "</dict></dict>");
    return libraryZoneOffset(*root.document, kNow);
  };
  // Local minus UTC seconds is the offset, so `midnight + 3600` beside 2024-01-01T00:00:00Z means
  // one hour ahead. kNow is 2024-01-02, which puts the two tracks of the tie below one day away on
  // either side. The last case needs the unsigned reading: as a signed 32-bit number 4294963696
  // would be -3600.
  const std::int64_t midnight = 3786912000;
  // With no track to tell, the offset is 0.
  EXPECT_EQ(zoneOf(""), 0);
  // The 2020 track's dates disagree wildly, but it is farther from kNow and is not used.
  EXPECT_EQ(zoneOf(track("2024-01-01T00:00:00Z", midnight + 3600) + track("2020-01-01T00:00:00Z", 0)), 3600);
  // Nearer, but no whole quarter hour or beyond 14 hours: the next one counts.
  EXPECT_EQ(
      zoneOf(track("2024-01-01T00:00:00Z", midnight + 3601) + track("2024-01-01T00:00:00Z", midnight + 15 * 3600) +
             track("2023-06-01T00:00:00Z", 3768422400 - 4 * 3600)),
      -4 * 3600);
  // A tie: the earlier.
  EXPECT_EQ(zoneOf(track("2024-01-03T00:00:00Z", 3787084800 + 1800) + track("2024-01-01T00:00:00Z", midnight - 1800)),
            -1800);
  // Unsigned 32 bits: 4294963696 is 2040-02-06T05:28:16 local, an hour ahead.
  EXPECT_EQ(zoneOf(track("2040-02-06T04:28:16Z", 4294963696)), 3600);
}

// The kinds are worked out from flags that are true. `pod` has Movie too, yet `movie` does not
// select it: Podcast takes precedence. `show` keeps both its kinds. `song` has a Total Time and no
// flag, which makes it music, while `course` has a Total Time too but its iTunesU flag decides.
// `book` has neither a true flag nor a Total Time, and so no kind.
TEST(WhereMeaning, MediaKindsAreTheTracksFlags) {
  ArrayEntries entries(
      "<dict><key>Name</key><string>song</string><key>Total Time</key><integer>1</integer></dict>"
      "<dict><key>Name</key><string>pod</string><key>Podcast</key><true/><key>Movie</key><true/></dict>"
      "<dict><key>Name</key><string>show</string><key>TV Show</key><true/><key>Movie</key><true/></dict>"
      "<dict><key>Name</key><string>clip</string><key>Music Video</key><true/><key>Has Video</key><true/></dict>"
      "<dict><key>Name</key><string>home</string><key>Has Video</key><true/></dict>"
      "<dict><key>Name</key><string>book</string><key>Podcast</key><false/></dict>"
      "<dict><key>Name</key><string>course</string><key>iTunesU</key><true/>"
      "<key>Total Time</key><integer>1</integer></dict>");
  struct Case {
    const char* expression;
    const char* names;
  };
  // An entry with two kinds matches `=` on either, so `show` answers to both `tv show` and
  // `movie`. `!= music` also takes `book`, which has no kind at all. In quotes the key is looked
  // up literally, and no entry has it.
  const Case cases[] = {
      {"media kind = \"tv show\"", "show"},
      {"MediaKind = movie", "show"},
      {"media kind = music", "song"},
      {"media kind != music", "pod,show,clip,home,book,course"},
      {"media kind ~ \"*video\"", "clip,home"},
      {"media kind = podcast", "pod"},
      {"media kind = \"itunes u\"", "course"},
      {"not media kind", "book"},
      {"\"media kind\"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(selected(entries, c.expression), c.names) << c.expression;
  // Reads the value itself rather than through an expression, to show how two kinds are joined in
  // one text. "-" marks an absent value, which a text alone could not tell from an empty one.
  auto kindsOf = [&](std::size_t place) {
    EntryKey key(KeyName::bare("media kind"), entries.document());
    EntryValue value = key.valueIn(entries, place);
    return value.kind() == EntryValue::Kind::Absent ? std::string("-") : std::string(value.text());
  };
  // Place 2 is `show` and place 5 is `book`; places count from 0.
  EXPECT_EQ(kindsOf(2), "movie, tv show");
  EXPECT_EQ(kindsOf(5), "-");
}

// Asks whether a key occurs anywhere in the document, whichever entry has it. A bare name ignores
// case and spaces; a quoted one must match exactly, so `playcount` is found through D while
// `PlayCount` is not.
TEST(QueryKeys, AreFoundInTheDocumentOnce) {
  ArrayEntries entries(kKinds);
  EXPECT_TRUE(EntryKey(KeyName::bare("play count"), entries.document()).isInDocument());
  EXPECT_TRUE(EntryKey(KeyName::quoted("playcount"), entries.document()).isInDocument());
  EXPECT_FALSE(EntryKey(KeyName::quoted("PlayCount"), entries.document()).isInDocument());
  EXPECT_FALSE(EntryKey(KeyName::bare("Play Counts"), entries.document()).isInDocument());
  // The pseudo-keys are in every document.
  EXPECT_TRUE(EntryKey(KeyName::bare("Path"), entries.document()).isInDocument());
  // Spaces are ignored inside a word as well, for the pseudo-keys too.
  EXPECT_TRUE(EntryKey(KeyName::bare("S tars"), entries.document()).isInDocument());
}

TEST(FoldedText, IsOneFormForEveryCaseAndComposition) {
  // The left side is an A followed by the combining tilde U+0303, the right side the single
  // character U+00E3.
  EXPECT_EQ(foldedText("JOA\xCC\x83O"), foldedText("jo\xC3\xA3o"));
  // The literal is split because a hex escape takes in each hex digit that follows, and `e` is
  // one.
  EXPECT_EQ(foldedText("Stra\xC3\x9F"
                       "e"),
            "strasse");  // full folding: ß is ss
  EXPECT_EQ(foldedText("ABC"), "abc");
  EXPECT_EQ(foldedText(""), "");
  // Bytes that are not UTF-8 stand for themselves, letters included.
  EXPECT_EQ(foldedText("AB\xFF"), "AB\xFF");
  // The length is given because a NUL would otherwise end the text after its first character.
  EXPECT_EQ(foldedText(std::string("A\0B", 3)), std::string("a\0b", 3));
  // A lead byte of U+0080 to U+00FF without its second byte.
  EXPECT_EQ(foldedText("\xC3\x89T\xC3"), "\xC3\x89T\xC3");
  // One bad sequence leaves the whole text as it was, so even the T stays a capital. Here the lead
  // byte is followed by `!`, which cannot continue it.
  EXPECT_EQ(foldedText("\xC3\x89T\xC3!"), "\xC3\x89T\xC3!");
}

// Texts of U+0001 to U+00FF alone fold a character at a time; any other
// character has the whole text decoded, here U+03A9 (folded U+03C9).
TEST(FoldedText, OfLatinLettersIsTheDecodedFolding) {
  // Encodes U+0001 to U+00FF. From U+0080 on it takes two bytes: U+00E9 gives 0xC0 | 3 = 0xC3 and
  // 0x80 | 0x29 = 0xA9.
  auto utf8 = [](unsigned point) {
    return point < 0x80 ? std::string(1, static_cast<char>(point))
                        : std::string{static_cast<char>(0xC0 | point >> 6), static_cast<char>(0x80 | (point & 0x3F))};
  };
  for (unsigned first = 1; first <= 0xFF; ++first) {
    // Pairs, so that each character is also folded with another before and after it.
    for (unsigned second = 1; second <= 0xFF; ++second) {
      const std::string text = utf8(first) + utf8(second);
      // Adding U+03A9 forces the decoded way, so its result must equal that of the text alone plus
      // the folded U+03C9. ASSERT stops at the first difference, as there are 65025 pairs.
      ASSERT_EQ(foldedText(text) + "\xCF\x89", foldedText(text + "\xCE\xA9")) << first << ' ' << second;
    }
  }
  // Folding can lead out of the Latin range or lengthen the text: the micro sign U+00B5 becomes
  // the Greek U+03BC, and ß becomes two letters.
  EXPECT_EQ(foldedText("\xC3\x89"
                       "COLE \xC2\xB5 Stra\xC3\x9F"),
            "\xC3\xA9"
            "cole \xCE\xBC strass");
}

TEST(CharacterPattern, MatchesACharacterWhereAByteWouldNot) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  // Ranges go by code point: ñ is U+00F1, outside a to z but between m and U+00F4. `!` and `^`
  // negate only as the first in a bracket; a `]` placed first and a `-` placed last stand for
  // themselves. In `abcabd` the star of `*abd` has to give up its first try at `ab` and take in
  // more.
  const Case cases[] = {
      {"caf\xC3\xA9", "caf?", true},
      {"caf\xC3\xA9", "caf??", false},
      {"\xC3\xB1", "[a-z]", false},
      {"\xC3\xB1", "[m-\xC3\xB4]", true},
      {"\xC3\xB1", "[!a-z]", true},
      {"abc", "a[!b]c", false},
      {"abc", "a[^b]c", false},
      {"axc", "a[^b]c", true},
      {"a^c", "a[^^]c", false},
      {"a^c", "a[x^]c", true},  // only first does it negate
      {"a]c", "a[^]]c", false},
      {"a]c", "a[]]c", true},
      {"a-c", "a[x-]c", true},
      {"abc", "a[a-c]c", true},
      {"a*c", "a\\*c", true},
      {"abc", "a\\*c", false},
      {"a[c", "a[c", true},  // an unclosed bracket stands for itself
      {"a\\", "a\\", true},
      {"", "*", true},
      {"x", "", false},
      {"", "?", false},
      {"axbxc", "a*b*c", true},
      {"axbxd", "a*b*c", false},
      {"abcabd", "*abd", true},
      {"\xFF", "?", true},
      {"\xFF"
       "a",
       "??", true},
      {"\xE2\x82", "?", false},  // a cut sequence is a byte each
      {"\xE2\x82", "??", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesCharacterPattern(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
  }
}

TEST(ExactNumber, ReadsTheGrammarsNumbers) {
  // Size is no ground for refusal: integers beyond 64 bits and 1e999, beyond a double, are numbers
  // too.
  const char* const numbers[] = {
      "5",    "+5", "-0", "007", "1.5", "1e3", "1E-3", "-2.5e+10", "18446744073709551615", "99999999999999999999",
      "1e999"};
  for (const char* text : numbers) EXPECT_TRUE(ExactNumber::parse(text)) << text;
  // Digits are needed on both sides of a point and after an `e`, and nothing may stand around the
  // number, not even a space. `inf` and `nan` stay words.
  const char* const others[] = {"", "+", "-", "1.", ".5", "1e", "1e+", "0x10", "1_000", "1,5", " 1", "inf", "nan"};
  for (const char* text : others) EXPECT_FALSE(ExactNumber::parse(text)) << text;
  // Read through a double this would round to 2^64 and no longer equal UINT64_MAX.
  EXPECT_EQ(*ExactNumber::parse("18446744073709551615"), ExactNumber::unsignedInteger(UINT64_MAX));
  EXPECT_EQ(*ExactNumber::parse("-9223372036854775808"), ExactNumber::integer(INT64_MIN));
  EXPECT_EQ(ExactNumber::parse("-0")->wholeValue(), 0);
  // A real without a fraction still has a whole value, which lets `Date Added >= 2000.0` be read
  // as a year.
  EXPECT_EQ(ExactNumber::parse("2000.0")->wholeValue(), 2000);
  EXPECT_EQ(ExactNumber::parse("2000.5")->wholeValue(), std::nullopt);
  // This integer is beyond the signed 64-bit range, so it has no whole value to give.
  EXPECT_EQ(ExactNumber::parse("18446744073709551615")->wholeValue(), std::nullopt);
}

// Integers and reals are compared by their true values. Turning the integer into a double first
// would fail the first row, as INT64_MAX rounds to 2^63 and the two would seem equal.
TEST(ExactNumber, OrdersIntegersAndRealsExactly) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    ExactNumber a, b;
    std::partial_ordering order;
  };
  // The rows with 2.5 catch the opposite shortcut, cutting the real to an integer: -2.5 would
  // become -2 and equal the -2 it must be less than. A NaN is unordered even against itself.
  const Case cases[] = {
      {ExactNumber::integer(INT64_MAX), ExactNumber::real(kTwoTo63), std::partial_ordering::less},
      {ExactNumber::integer(INT64_MAX - 1), ExactNumber::integer(INT64_MAX), std::partial_ordering::less},
      {ExactNumber::unsignedInteger(UINT64_MAX), ExactNumber::real(2 * kTwoTo63), std::partial_ordering::less},
      {ExactNumber::unsignedInteger(UINT64_MAX), ExactNumber::integer(INT64_MAX), std::partial_ordering::greater},
      {ExactNumber::integer(-1), ExactNumber::unsignedInteger(0), std::partial_ordering::less},
      {ExactNumber::integer(INT64_MIN), ExactNumber::real(-kTwoTo63), std::partial_ordering::equivalent},
      {ExactNumber::integer(INT64_MIN), ExactNumber::real(-kTwoTo63 * 2), std::partial_ordering::greater},
      {ExactNumber::integer(3), ExactNumber::real(2.5), std::partial_ordering::greater},
      {ExactNumber::integer(-3), ExactNumber::real(-2.5), std::partial_ordering::less},
      {ExactNumber::integer(-2), ExactNumber::real(-2.5), std::partial_ordering::greater},
      {ExactNumber::real(-0.0), ExactNumber::integer(0), std::partial_ordering::equivalent},
      {ExactNumber::real(0.5), ExactNumber::integer(0), std::partial_ordering::greater},
      {ExactNumber::integer(1), ExactNumber::real(nan), std::partial_ordering::unordered},
      {ExactNumber::real(nan), ExactNumber::real(nan), std::partial_ordering::unordered},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a <=> c.b, c.order) << c.a.approximate() << " <=> " << c.b.approximate();
    if (c.order != std::partial_ordering::unordered) {
      // `0 <=> order` turns an order round, less into greater, so the row is checked with its
      // operands swapped as well.
      EXPECT_EQ(0 <=> (c.a <=> c.b), c.b <=> c.a);
    }
  }
}

// The text must be digits from end to end. Leading zeros do not count towards its size, so a long
// run of them before INT64_MAX is accepted, while one more than INT64_MAX is refused and not cut
// down to it.
TEST(ListingLimit, IsDecimalDigitsUpToTheLargestSignedCount) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> count;
  };
  const Case cases[] = {
      {"0", 0},
      {"20", 20},
      {"0009", 9},
      {"9223372036854775807", INT64_MAX},
      {"000000000000000000009223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"1.0", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<ListingLimit> limit = parseListingLimit(c.text);
    EXPECT_EQ(limit ? std::optional(limit->amount) : std::nullopt, c.count) << c.text;
    // A number without a unit must come back as a count; a refused text has no limit to ask.
    EXPECT_TRUE(!limit || limit->isCount()) << c.text;
  }
}

// Times are totals in milliseconds and sizes in bytes, so `30 minutes` is 1800000. The unit may be
// singular or plural in any case, after spaces or a tab, but nothing may follow it.
TEST(ListingLimit, ACountWithAUnitIsATotalOfTimesOrSizes) {
  using enum ListingLimit::Measure;
  struct Case {
    const char* text;
    std::optional<ListingLimit> limit;
  };
  // MB and GB are powers of two: `700 mb` is 700 times 2^20, or 734003200. A product too large for
  // 64 bits becomes UINT64_MAX instead of wrapping round to a small limit.
  const Case cases[] = {
      {"30 minutes", ListingLimit{Time, 30 * 60'000}},
      {"1 MINUTE", ListingLimit{Time, 60'000}},
      {"2\thours", ListingLimit{Time, 2 * 3'600'000}},
      {"1 hour", ListingLimit{Time, 3'600'000}},
      {"700 mb", ListingLimit{Size, 700ULL << 20}},
      {"4  GB", ListingLimit{Size, 4ULL << 30}},
      {"9223372036854775807 GB", ListingLimit{Size, UINT64_MAX}},
      {"30 seconds", std::nullopt},
      {"30 minutes ", std::nullopt},
      {"1.5 hours", std::nullopt},
      {"minutes", std::nullopt},
      {"30 KB", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseListingLimit(c.text), c.limit) << c.text;
}

}  // namespace
