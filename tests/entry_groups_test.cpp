#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <variant>
#include <vector>

#include "duplicate_tracks.h"
#include "entry_groups.h"
#include "group_statistics.h"
#include "queried_entries.h"
#include "statistics_forms.h"

namespace {

std::string track(const std::string& keys) { return "<dict>" + keys + "</dict>"; }

std::vector<KeyName> keysOf(const std::string& text) {
  auto parsed = parseGroupKeys(text);
  EXPECT_TRUE(std::holds_alternative<std::vector<KeyName>>(parsed)) << text;
  return std::holds_alternative<std::vector<KeyName>>(parsed) ? std::get<std::vector<KeyName>>(parsed)
                                                              : std::vector<KeyName>{};
}

std::vector<std::size_t> everyPlace(const ArrayEntries& entries) {
  std::vector<std::size_t> places(entries.size());
  std::iota(places.begin(), places.end(), 0);
  return places;
}

TEST(GroupKeys, ParseAsSortKeysWithoutDirections) {
  struct Case {
    const char* text;
    const char* keys;  // each as "kind:text", joined by '|'; or the error
  };
  const Case cases[] = {
      {"Genre", "bare:Genre"},
      {" Artist ,  Album   Artist ", "bare:Artist|bare:Album   Artist"},
      {"Genre, Genre", "bare:Genre|bare:Genre"},
      {"Name desc", "bare:Name desc"},
      {"\"Play Count\", path, stars", "quoted:Play Count|path:path|stars:stars"},
      {"", "an empty key"},
      {"Genre,", "an empty key"},
      {"\"Genre\" desc", "\"desc\" after a quoted key"},
      {"\"Genre", "unclosed quote"},
      {"Rock and Roll", "a bare key holds no \"and\"; quote the key"},
  };
  for (const Case& c : cases) {
    auto parsed = parseGroupKeys(c.text);
    std::string keys;
    if (const auto* error = std::get_if<std::string>(&parsed)) {
      keys = *error;
    } else {
      for (const KeyName& key : std::get<std::vector<KeyName>>(parsed)) {
        static const char* const kKinds[] = {"bare", "quoted", "path", "stars"};
        if (!keys.empty()) keys += '|';
        keys += std::string(kKinds[static_cast<int>(key.kind)]) + ":" + key.text;
      }
    }
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

// The group of each entry and the text each group shows of its keys.
std::string groupsOf(ArrayEntries& entries, const std::string& keys) {
  EntryGroups groups(keysOf(keys), everyPlace(entries), entries.document(), entries);
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) out += std::to_string(groups.groupOf(i)) + ",";
  for (std::uint32_t group = 0; group < groups.count(); ++group) {
    out += " |";
    for (const EntryGroups::Cell& cell : groups.cells(group)) out += (cell.text ? *cell.text : "(absent)") + "|";
  }
  return out;
}

TEST(EntryGroups, TextsFoldedNumbersByValueOtherKindsByTheirText) {
  ArrayEntries entries(
      // Texts: case and composition fold together, shown as the first spells them.
      track("<key>Genre</key><string>Música</string>") + track("<key>Genre</key><string>MU\xCC\x81SICA</string>") +
      track("<key>Genre</key><string>música</string>") + track("") + track("<key>Genre</key><string>Musica</string>") +
      // Numbers by value, the text of one apart; every NaN one value.
      track("<key>Genre</key><integer>1999</integer>") + track("<key>Genre</key><real>1999.0</real>") +
      track("<key>Genre</key><string>1999</string>") + track("<key>Genre</key><real>nan</real>") +
      track("<key>Genre</key><real>nan</real>") +
      // Other kinds by their text; a date and the text it prints apart.
      track("<key>Genre</key><true/>") + track("<key>Genre</key><string>true</string>") +
      track("<key>Genre</key><date>2020-01-02T03:04:05Z</date>") +
      track("<key>Genre</key><date>2020-01-02T03:04:05Z</date>") + track("<key>Genre</key><array/>") +
      track("<key>Genre</key><dict/>") + track("<key>Genre</key><string>a\tb\r\nc&#13;d</string>"));
  EXPECT_EQ(groupsOf(entries, "Genre"),
            "0,0,0,1,2,3,3,4,5,5,6,7,8,8,9,10,11, |Música| |(absent)| |Musica| |1999| |1999| |nan| |true| |true|"
            " |2020-01-02T03:04:05Z| |[]| |{}| |a b c d|");
}

}  // namespace
