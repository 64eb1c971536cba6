#include "cli/option_table.h"

namespace {

using enum Option;

constexpr OptionSpec kOptions[] = {
    {List, "list", OptionKind::Command, "", "", kForBoth, "list the tracks that pass the filters"},
    {Playlists, "playlists", OptionKind::Command, "", "", kForBoth, "list the playlists"},
    {Stats, "stats", OptionKind::Command, "", "", kForBoth, "the totals of the tracks that pass the filters"},
    {Name, "name", OptionKind::Value, "a pattern", "PATTERN", kForList, "only tracks whose name matches the pattern"},
    {Genre, "genre", OptionKind::Value, "a pattern", "PATTERN", kForList,
     "only tracks whose genre matches the pattern"},
    {Artist, "artist", OptionKind::Value, "a pattern", "PATTERN", kForList,
     "only tracks whose artist matches the pattern"},
    {Album, "album", OptionKind::Value, "a pattern", "PATTERN", kForList,
     "only tracks whose album matches the pattern"},
    {Tid, "tid", OptionKind::Value, "", "", kForList, "only the track with this ID"},
    {Purchased, "purchased", OptionKind::Value, "", "", kForList, "only bought (y) or only not bought (n) tracks"},
    {Playlist, "playlist", OptionKind::Value, "a pattern", "PATTERN", kForBoth,
     "the playlists whose name or path matches the pattern"},
    {Library, "library", OptionKind::Value, "a file", "FILE", kForBoth, "read this library file, - for standard input"},
    {Format, "format", OptionKind::Value, "a template", "TEMPLATE", kForBoth, "write each entry through a template"},
    {Json, "json", OptionKind::Flag, "", "", kForBoth, "write each entry as a line of JSON"},
    {M3u, "m3u", OptionKind::Flag, "", "", kForBoth, "write the tracks as an M3U playlist"},
    {PathFrom, "pathfrom", OptionKind::Value, "a prefix", "PREFIX", kForBoth,
     "the folder prefix that paths are moved from"},
    {PathTo, "pathto", OptionKind::Value, "a prefix", "PREFIX", kForBoth, "the folder prefix that paths are moved to"},
    {Where, "where", OptionKind::Value, "an expression", "EXPRESSION", kForBoth,
     "only the entries that the expression selects", CheckStage::AfterForm},
    {Sort, "sort", OptionKind::Value, "keys", "KEYS", kForBoth, "sort the entries by these keys",
     CheckStage::AfterForm},
    {Limit, "limit", OptionKind::Value, "a count", "COUNT", kForBoth, "at most this many entries",
     CheckStage::AfterForm},
    {All, "all", OptionKind::Flag, "", "", kForBoth, "also the tracks without a file or a name"},
    {By, "by", OptionKind::Value, "keys", "KEYS", kForBoth, "group the tracks by these keys", CheckStage::AfterQuery},
    {Duplicates, "duplicates", OptionKind::Flag, "", "", kForList,
     "only the tracks that share the -by keys with another"},
    {Missing, "missing", OptionKind::Flag, "", "", kForList, "only the tracks whose file is not there"},
    {PlaylistId, "playlistid", OptionKind::Value, "an ID", "ID", kForBoth,
     "the playlist with this persistent ID or number", CheckStage::Exports},
    {M3uDir, "m3udir", OptionKind::Value, "a folder", "FOLDER", kForBoth,
     "write each playlist as an M3U file in this folder", CheckStage::Exports},
    {Csv, "csv", OptionKind::Value, "keys", "KEYS", kForBoth, "write these keys of each entry as CSV",
     CheckStage::Exports},
    {SafeCells, "safecells", OptionKind::Flag, "", "", kForBoth,
     "keep spreadsheets from running -csv texts as formulas"},
    {Plist, "plist", OptionKind::Flag, "", "", kForBoth, "write the listed tracks as a library file"},
    {Version, "version", OptionKind::Flag, "", "", kForBoth, "print the version"},
    {Help, "help", OptionKind::Flag, "", "", kForBoth, "print the usage text"},
};

// Each row sits at the index of its option, so a lookup is an index.
constexpr bool rowsInOptionOrder() {
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    if (static_cast<std::size_t>(kOptions[i].option) != i) return false;
  }
  return true;
}
static_assert(rowsInOptionOrder());

}  // namespace

std::span<const OptionSpec> optionTable() { return kOptions; }

std::optional<OptionDictionary> readOptionWords(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  OptionDictionary options;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (word.starts_with("--")) {
      std::string key(word.substr(2));
      options.doubleDashFlags.insert(key);
      options.insert_or_assign(std::move(key), OptionValue(1));
    } else if (word.starts_with("-")) {
      std::string key(word.substr(1));
      options.doubleDashFlags.erase(key);
      if (i + 1 < argc) {
        options.insert_or_assign(std::move(key), OptionValue(std::string(argv[++i])));
      } else {
        options.insert_or_assign(std::move(key), OptionValue(1));
      }
    }
  }
  return options;
}
