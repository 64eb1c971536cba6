#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <variant>
#include <vector>

#include "one_core.h"
#include "queried_entries.h"
#include "query/sort_keys.h"

namespace {

// The keys of `text` as "KEY asc|desc" each, joined by commas, a quoted key
// in quotes, a pseudo-key in capitals; or "error: ...".
std::string parsedKeys(const std::string& text) {
  auto parsed = SortKeys::parse(text);
  if (const auto* error = std::get_if<std::string>(&parsed)) return "error: " + *error;
  std::string keys;
  for (const SortKeys::Key& key : std::get<SortKeys>(parsed).keys()) {
    if (!keys.empty()) keys += ',';
    switch (key.name.kind) {
      case KeyName::Kind::Bare:
        keys += key.name.text;
        break;
      case KeyName::Kind::Quoted:
        keys += '"' + key.name.text + '"';
        break;
      case KeyName::Kind::Path:
        keys += "PATH";
        break;
      case KeyName::Kind::Stars:
        keys += "STARS";
        break;
      case KeyName::Kind::Change:
      case KeyName::Kind::Plays:
        keys += "CHANGE:" + key.name.text;  // never parsed so: a comparison reads them afterwards
        break;
      default:
        keys += "LISTING:" + key.name.text;
        break;
    }
    keys += key.descending ? " desc" : " asc";
  }
  return keys;
}

TEST(SortKeys, ParseAListOrSayWhatIsWrong) {
  struct Case {
    const char* text;
    const char* keys;
  };
  // A last word asc or desc is a direction only when a name stands before it: "desc" alone is a
  // key of that name, and "asc desc" is the key asc, descending. Blanks around a bare key go, but
  // those inside it stay. Quotes turn a pseudo-key back into a plain name, as in "path".
  const Case cases[] = {
      {"Name", "Name asc"},
      {"Play Count desc, Artist", "Play Count desc,Artist asc"},
      {"  Album   Artist  ASC ,Track Number DeSc  ", "Album   Artist asc,Track Number desc"},
      {"\"Play Count\" DESC", "\"Play Count\" desc"},
      {"\"a,b\" asc, \"c \\\"d\\\"\"", "\"a,b\" asc,\"c \"d\"\" asc"},
      {"desc", "desc asc"},
      {"asc desc", "asc desc"},
      {"stars desc, path, \"path\"", "STARS desc,PATH asc,\"path\" asc"},
      {"", "error: an empty key"},
      {" , Name", "error: an empty key"},
      {"Name,,Artist", "error: an empty key"},
      {"Name,", "error: an empty key"},
      {"\"Name", "error: unclosed quote"},
      {"\"Name\" up", "error: \"up\" after a quoted key is neither asc nor desc"},
      {"\"Name\" desc asc", "error: \"desc\" after a quoted key is neither asc nor desc"},
      {"Rock and Roll", "error: a bare key holds no \"and\"; quote the key"},
      {"Name!", "error: \"Name!\" is no bare key; quote the key"},
      {"Name\"x\"", "error: \"Name\"x\"\" is no bare key; quote the key"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsedKeys(c.text), c.keys) << c.text;
}

// The names of `entries` in the order `keys` give them.
// The names in the order that sorting by each of `keys` in turn gives.
std::string sortedInTurns(ArrayEntries& entries, const std::vector<std::string>& keys) {
  std::vector<std::size_t> places(entries.size());
  std::iota(places.begin(), places.end(), 0);
  for (const std::string& key : keys) {
    auto parsed = SortKeys::parse(key);
    if (const auto* error = std::get_if<std::string>(&parsed)) return "error: " + *error;
    std::get<SortKeys>(parsed).sort(places, entries.document(), entries);
  }
  std::string names;
  for (std::size_t place : places) {
    if (!names.empty()) names += ',';
    names += entries.nameAt(place);
  }
  return names;
}

std::string sortedNames(ArrayEntries& entries, const std::string& keys) { return sortedInTurns(entries, {keys}); }

// Both parts go into the XML unescaped, so a name must hold no markup, and rest must be whole key
// and value pairs or empty.
std::string entry(const std::string& name, const std::string& rest) {
  return "<dict><key>Name</key><string>" + name + "</string>" + rest + "</dict>";
}

TEST(SortKeys, OrderByKindThenValueWithMissingLast) {
  // Under K: numbers of both kinds and a NaN, dates, texts that fold alike,
  // booleans, data and an array, and entries without K, in a mixed order.
  ArrayEntries entries(
      entry("none1", "") + entry("t-b", "<key>K</key><string>b</string>") +
      entry("nan", "<key>K</key><real>nan</real>") + entry("i10", "<key>K</key><integer>10</integer>") +
      entry("true", "<key>K</key><true/>") + entry("data", "<key>K</key><data>AA==</data>") +
      entry("d2001", "<key>K</key><date>2001-01-01T00:00:00Z</date>") + entry("r1.5", "<key>K</key><real>1.5</real>") +
      entry("t-B", "<key>K</key><string>B</string>") + entry("false", "<key>K</key><false/>") + entry("none2", "") +
      entry("d1999", "<key>K</key><date>1999-01-01T00:00:00Z</date>") +
      entry("big", "<key>K</key><integer>18446744073709551615</integer>") + entry("array", "<key>K</key><array/>") +
      entry("t-a", "<key>K</key><string>a</string>") + entry("i-2", "<key>K</key><integer>-2</integer>") +
      entry("r10", "<key>K</key><real>10</real>"));
  EXPECT_EQ(sortedNames(entries, "K"),
            "i-2,r1.5,i10,r10,big,nan,d1999,d2001,t-a,t-B,t-b,false,true,data,array,none1,none2");
  // Reversed whole, bytes of texts folded alike included, but for the
  // listing order of equal values and the entries without K.
  EXPECT_EQ(sortedNames(entries, "K desc"),
            "data,array,true,false,t-b,t-B,t-a,d2001,d1999,nan,big,i10,r10,r1.5,i-2,none1,none2");
}

TEST(SortKeys, AreStableAndTieByTheNextKey) {
  auto track = [](const std::string& name, const std::string& artist, const std::string& album, int number) {
    return entry(name, "<key>Artist</key><string>" + artist + "</string><key>Album</key><string>" + album +
                           "</string><key>Track Number</key><integer>" + std::to_string(number) + "</integer>");
  };
  // The second list gives each entry its path by position; the nullopt in third place leaves x1
  // without one.
  ArrayEntries entries(track("x2", "X", "One", 2) + track("y1", "Y", "One", 1) + track("x1", "x", "One", 1) +
                           track("xa", "X", "Another", 9) + track("x1again", "X", "One", 1) +
                           entry("unknown", "<key>Track Number</key><integer>1</integer>"),
                       {"/b", "/a", std::nullopt, "/a", "/c", "/a"});
  // X and x fold alike but are not equal: their bytes settle the order before Album is asked. So
  // xa, x1again and x2 come first, sorted by album and number, and x1 follows although its number
  // is 1.
  EXPECT_EQ(sortedNames(entries, "Artist, Album, Track Number"), "xa,x1again,x2,x1,y1,unknown");
  EXPECT_EQ(sortedNames(entries, "artist desc, album, tracknumber desc"), "y1,x1,xa,x2,x1again,unknown");
  EXPECT_EQ(sortedNames(entries, "Track Number"), "y1,x1,x1again,unknown,x2,xa");
  // Descending does not reverse ties: the four entries numbered 1 stand in listing order here,
  // just as they do in the ascending case above.
  EXPECT_EQ(sortedNames(entries, "Track Number desc"), "xa,x2,y1,x1,x1again,unknown");
  // Three entries share /a, and Name desc orders them y1, xa, unknown. x1 has no path and goes
  // last.
  EXPECT_EQ(sortedNames(entries, "path, Name desc"), "y1,xa,unknown,x2,x1again,x1");
  // A quoted key matches the exact spelling. No entry has a key "artist" in small letters, so all
  // count as missing it and the listing order stays.
  EXPECT_EQ(sortedNames(entries, "\"artist\""), "x2,y1,x1,xa,x1again,unknown");
}

TEST(SortKeys, EqualValuesOfAnyFormTieAcrossKeys) {
  // Under K, zeros written four ways and two NaNs; J decides among them;
  // every path is the same text, decoded afresh for each entry.
  auto kj = [](const std::string& name, const std::string& k, int j) {
    return entry(name, k + "<key>J</key><integer>" + std::to_string(j) + "</integer>");
  };
  ArrayEntries entries(
      kj("a", "<key>K</key><integer>0</integer>", 1) + kj("b", "<key>K</key><real>0</real>", 2) +
          kj("c", "<key>K</key><real>-0.0</real>", 1) + kj("d", "<key>K</key><integer>-0</integer>", 2) +
          kj("e", "<key>K</key><real>nan</real>", 1) + kj("f", "<key>K</key><real>-nan</real>", 2) + kj("g", "", 1),
      {"/p", "/p", "/p", "/p", "/p", "/p", std::nullopt});
  EXPECT_EQ(sortedNames(entries, "K, J desc"), "b,d,a,c,f,e,g");
  EXPECT_EQ(sortedNames(entries, "K desc, J"), "e,f,a,c,b,d,g");
  EXPECT_EQ(sortedNames(entries, "path, K, J"), "a,c,b,d,e,f,g");
  EXPECT_EQ(sortedNames(entries, "J, path desc, K desc"), "e,a,c,g,f,b,d");
  EXPECT_EQ(sortedNames(entries, "Missing, K"), "a,b,c,d,e,f,g");
}

TEST(SortKeys, StarsAreWholeStarsOfAnIntegerRating) {
  ArrayEntries entries(
      entry("r100", "<key>Rating</key><integer>100</integer>") +
      entry("r79", "<key>Rating</key><integer>79</integer>") + entry("r60", "<key>Rating</key><integer>60</integer>") +
      entry("r101", "<key>Rating</key><integer>101</integer>") + entry("real", "<key>Rating</key><real>80</real>") +
      entry("r0", "<key>Rating</key><integer>0</integer>"));
  EXPECT_EQ(sortedNames(entries, "stars desc"), "r100,r79,r60,r0,r101,real");
}

// Many entries are sorted on several threads: their values recorded a run
// of the entries each, then sorted in ranges of values. The order is what
// one thread gives: texts that share their first eight folded bytes and
// fold alike, values of every kind, entries without the key, ties.
TEST(SortKeys, ManyEntriesSortAsOnOneThread) {
  std::string entries;
  for (int i = 0; i < 20000; ++i) {
    const std::string number = std::to_string(i * 7919 % 20000);
    std::string k;
    switch (i % 7) {
      case 0:
        k = "<string>Prefixed " + number + "</string>";
        break;
      case 1:
        k = "<string>PREFIXED " + number + "</string>";
        break;
      case 2:
        k = "<integer>" + std::to_string(i % 500) + "</integer>";
        break;
      case 3:
        k = "<real>" + std::to_string(i % 500) + ".5</real>";
        break;
      case 4:
        k = "<date>2020-01-0" + std::to_string(1 + i % 9) + "T00:00:00Z</date>";
        break;
      case 5:
        k = i % 2 ? "<true/>" : "<string>Pre\xCC\x81 " + number + "</string>";
        break;
      default:
        break;  // no K
    }
    // L hardly repeats: the keys after it order only the few it leaves tied.
    const std::string l =
        i % 10 == 0 ? "<integer>" + std::to_string(i % 4) + "</integer>" : "<string>L " + number + "</string>";
    // Media kinds, which the listing gives: one, two joined, or none.
    const std::string kinds =
        std::string(i % 3 == 0 ? "<key>Podcast</key><true/>" : "") + (i % 4 == 0 ? "<key>Movie</key><true/>" : "");
    entries += entry(std::to_string(i), (k.empty() ? "" : "<key>K</key>" + k) + "<key>J</key><integer>" +
                                            std::to_string(i % 3) + "</integer><key>L</key>" + l + kinds);
  }
  ArrayEntries many(entries);
  for (const char* keys : {"K", "K desc", "J, K", "K desc, J desc, Name", "L, J, K desc", "L desc, K, Name desc",
                           "media kind, Name", "media kind desc, L"}) {
    const std::string atOnce = sortedNames(many, keys);
    EXPECT_TRUE(atOnce == onOneCore([&] { return sortedNames(many, keys); })) << keys;
    // As stable sorts by one key at a time, the last first.
    auto parsed = SortKeys::parse(keys);
    std::vector<std::string> turns;
    for (const SortKeys::Key& key : std::get<SortKeys>(parsed).keys()) {
      turns.insert(turns.begin(), key.name.text + (key.descending ? " desc" : ""));
    }
    EXPECT_TRUE(atOnce == sortedInTurns(many, turns)) << keys;
  }
}

}  // namespace
