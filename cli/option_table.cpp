#include "cli/option_table.h"

namespace {

using enum Option;

constexpr OptionSpec kOptions[] = {
    {List, "list", OptionKind::Command, "", "", kReadByBoth, "list the tracks that pass the filters"},
    {Playlists, "playlists", OptionKind::Command, "", "", kReadByBoth, "list the playlists"},
    {Stats, "stats", OptionKind::Command, "", "", kReadByBoth, "the totals of the tracks that pass the filters"},
    {Name, "name", OptionKind::Value, "a pattern", "PATTERN", kReadByList,
     "only tracks whose name matches the pattern"},
    {Genre, "genre", OptionKind::Value, "a pattern", "PATTERN", kReadByList,
     "only tracks whose genre matches the pattern"},
    {Artist, "artist", OptionKind::Value, "a pattern", "PATTERN", kReadByList,
     "only tracks whose artist matches the pattern"},
    {Album, "album", OptionKind::Value, "a pattern", "PATTERN", kReadByList,
     "only tracks whose album matches the pattern"},
    {Tid, "tid", OptionKind::Value, "", "", kReadByList, "only the track with this ID"},
    {Purchased, "purchased", OptionKind::Value, "", "", kReadByList, "only bought (y) or only not bought (n) tracks"},
    {Playlist, "playlist", OptionKind::Value, "a pattern", "PATTERN", kReadByBoth,
     "the playlists whose name or path matches the pattern"},
    {Library, "library", OptionKind::Value, "a file", "FILE", kReadByBoth,
     "read this library file, - for standard input"},
    {Format, "format", OptionKind::Value, "a template", "TEMPLATE", kReadByBoth, "write each entry through a template"},
    {Json, "json", OptionKind::Flag, "", "", kReadByBoth, "write each entry as a line of JSON"},
    {M3u, "m3u", OptionKind::Flag, "", "", kReadByBoth, "write the tracks as an M3U playlist"},
    {PathFrom, "pathfrom", OptionKind::Value, "a prefix", "PREFIX", kReadByBoth,
     "the folder prefix that paths are moved from"},
    {PathTo, "pathto", OptionKind::Value, "a prefix", "PREFIX", kReadByBoth,
     "the folder prefix that paths are moved to"},
    {Where, "where", OptionKind::Value, "an expression", "EXPRESSION", kReadByBoth,
     "only the entries that the expression selects", CheckStage::AfterForm},
    {Sort, "sort", OptionKind::Value, "keys", "KEYS", kReadByBoth, "sort the entries by these keys",
     CheckStage::AfterForm},
    {Limit, "limit", OptionKind::Value, "a count", "COUNT", kReadByBoth, "at most this many entries",
     CheckStage::AfterForm},
    {All, "all", OptionKind::Flag, "", "", kReadByBoth, "also the tracks without a file or a name"},
    {By, "by", OptionKind::Value, "keys", "KEYS", kReadByBoth, "group the tracks by these keys",
     CheckStage::AfterQuery},
    {Duplicates, "duplicates", OptionKind::Flag, "", "", kReadByList,
     "only the tracks that share the -by keys with another"},
    {Missing, "missing", OptionKind::Flag, "", "", kReadByList, "only the tracks whose file is not there"},
    {PlaylistId, "playlistid", OptionKind::Value, "an ID", "ID", kReadByBoth,
     "the playlist with this persistent ID or number", CheckStage::Exports},
    {M3uDir, "m3udir", OptionKind::Value, "a folder", "FOLDER", kReadByBoth,
     "write each playlist as an M3U file in this folder", CheckStage::Exports},
    {Csv, "csv", OptionKind::Value, "keys", "KEYS", kReadByBoth, "write these keys of each entry as CSV",
     CheckStage::Exports},
    {Plist, "plist", OptionKind::Flag, "", "", kReadByBoth, "write the listed tracks as a library file"},
    {Version, "version", OptionKind::Flag, "", "", kReadByBoth, "print the version"},
    {Help, "help", OptionKind::Flag, "", "", kReadByBoth, "print the usage text"},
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
