/*
 * Holds the fixed table of options and turns the command line into a dictionary in two steps. The
 * words are first sorted into options, values and dropped words by their dashes and position
 * alone, without a look at the table. The dictionary is then filled from that list, a later word
 * replacing an earlier one with the same key. Unknown options therefore land in the dictionary
 * too, and telling them apart is left to a lookup by word in the table.
 */
#include "cli/option_table.h"

namespace {

using enum Option;

// Columns follow the fields of OptionSpec. A row that stops early is checked at CheckStage::First
// and refused by no command. The order of rows matters beyond the index: it is the order -h
// prints, and it settles which of two equally near words is suggested.
constexpr OptionSpec kOptions[] = {
    {List, "list", OptionKind::Command, "", "", kForListOnly, "list the tracks that pass the filters"},
    {Playlists, "playlists", OptionKind::Command, "", "", kForPlaylists, "list the playlists"},
    {Stats, "stats", OptionKind::Command, "", "", kForStats, "the totals of the tracks that pass the filters"},
    {Info, "info", OptionKind::Command, "", "", kForInfo, "what the library file says of itself and holds"},
    {Changes, "changes", OptionKind::Command, "", "", kForChanges,
     "the tracks added, removed and changed since -since"},
    {Name, "name", OptionKind::Value, "a pattern", "PATTERN", kForList, "only tracks whose name matches the pattern"},
    {Genre, "genre", OptionKind::Value, "a pattern", "PATTERN", kForList,
     "only tracks whose genre matches the pattern"},
    {Artist, "artist", OptionKind::Value, "a pattern", "PATTERN", kForList,
     "only tracks whose artist matches the pattern"},
    {Album, "album", OptionKind::Value, "a pattern", "PATTERN", kForList,
     "only tracks whose album matches the pattern"},
    {Tid, "tid", OptionKind::Value, "", "ID", kForList, "only the track with this ID"},
    {Purchased, "purchased", OptionKind::Value, "", "y|n", kForList, "only bought (y) or only not bought (n) tracks"},
    {Playlist, "playlist", OptionKind::Value, "a pattern", "PATTERN", kForBoth,
     "the playlists whose name or path matches the pattern"},
    {Library, "library", OptionKind::Value, "a file", "FILE", kForBoth | kForInfo,
     "read this library file, - for standard input"},
    {Format, "format", OptionKind::Value, "a template", "TEMPLATE", kForListOnly | kForPlaylists,
     "write each entry through a template", CheckStage::First, kForStats | kForChanges},
    {Json, "json", OptionKind::Flag, "", "", kForBoth | kForInfo, "write each entry as a line of JSON"},
    {M3u, "m3u", OptionKind::Flag, "", "", kForListOnly, "write the tracks as an M3U playlist", CheckStage::First,
     kForPlaylists | kForStats | kForChanges},
    {PathFrom, "pathfrom", OptionKind::Value, "a prefix", "PREFIX", kForList,
     "the folder prefix that paths are moved from", CheckStage::First, kForPlaylists},
    {PathTo, "pathto", OptionKind::Value, "a prefix", "PREFIX", kForList, "the folder prefix that paths are moved to",
     CheckStage::First, kForPlaylists},
    {Where, "where", OptionKind::Value, "an expression", "EXPRESSION", kForBoth,
     "only the entries that the expression selects", CheckStage::AfterForm},
    {Sort, "sort", OptionKind::Value, "keys", "KEYS", kForBoth, "sort the entries by these keys",
     CheckStage::AfterForm},
    {Limit, "limit", OptionKind::Value, "a count", "COUNT", kForBoth,
     "at most this many entries, or minutes, hours, MB or GB", CheckStage::AfterForm},
    {Now, "now", OptionKind::Value, "a time", "TIME", kForBoth, "the moment that ages and in last count from",
     CheckStage::AfterForm},
    {All, "all", OptionKind::Flag, "", "", kForBoth, "also the tracks without a file or a name"},
    // --changes takes each file's playlists as it holds them.
    {Live, "live", OptionKind::Flag, "", "", kForListOnly | kForStats | kForPlaylists,
     "smart playlists hold what their rules select now"},
    {By, "by", OptionKind::Value, "keys", "KEYS", kForListOnly | kForStats, "group the tracks by these keys",
     CheckStage::AfterQuery, kForPlaylists | kForChanges},
    {Duplicates, "duplicates", OptionKind::Flag, "", "", kForListOnly,
     "only the tracks that share the -by keys with another", CheckStage::First,
     kForPlaylists | kForStats | kForChanges},
    {Missing, "missing", OptionKind::Flag, "", "", kForListOnly, "only the tracks whose file is not there",
     CheckStage::First, kForPlaylists | kForStats | kForChanges},
    {PlaylistId, "playlistid", OptionKind::Value, "an ID", "ID", kForBoth,
     "the playlist with this persistent ID or number", CheckStage::Exports},
    {M3uDir, "m3udir", OptionKind::Value, "a folder", "FOLDER", kForListOnly,
     "write each playlist as an M3U file in this folder", CheckStage::Exports, kForPlaylists | kForStats | kForChanges},
    {Csv, "csv", OptionKind::Value, "keys", "KEYS", kForListOnly | kForPlaylists | kForChanges,
     "write these keys of each entry as CSV", CheckStage::Exports, kForStats},
    {SafeCells, "safecells", OptionKind::Flag, "", "", kForListOnly | kForPlaylists | kForChanges,
     "keep spreadsheets from running -csv texts as formulas", CheckStage::First, kForStats},
    {Plist, "plist", OptionKind::Flag, "", "", kForListOnly, "write the listed tracks as a library file",
     CheckStage::First, kForPlaylists | kForStats | kForChanges},
    // Refused by the other commands that read a library's tracks, as words
    // that belong to --changes.
    {Since, "since", OptionKind::Value, "a file", "FILE", kForChanges,
     "the earlier library file --changes compares with, - for standard input", CheckStage::Changes,
     kForListOnly | kForPlaylists | kForStats},
    {Keys, "keys", OptionKind::Value, "keys", "KEYS", kForChanges, "compare these keys only", CheckStage::Changes,
     kForListOnly | kForPlaylists | kForStats},
    {Version, "version", OptionKind::Flag, "", "", kForNone, "print the version"},
    {Help, "help", OptionKind::Flag, "", "", kForNone, "print the usage text"},
    // A value of its own, which it takes and ignores: in "-h --help" the
    // second word is no option.
    {H, "h", OptionKind::Value, "", "", kForNone, "list every option"},
};

// Each row sits at the index of its option, so a lookup is an index.
constexpr bool rowsInOptionOrder() {
  // The enumerators count up from zero, so the cast gives the index a row must have: List at 0,
  // Playlists at 1.
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    if (static_cast<std::size_t>(kOptions[i].option) != i) return false;
  }
  return true;
}
// A row inserted or moved without the same change to the enumeration stops the build here, instead
// of letting a lookup by index return another option's row.
static_assert(rowsInOptionOrder());

}  // namespace

// The span looks at a constant of static storage, so rows and pointers taken from it stay valid
// for the whole run.
std::span<const OptionSpec> optionTable() { return kOptions; }

const OptionSpec* optionRow(std::string_view key) {
  // A word says nothing about its index, so this lookup scans. The comparison is exact: "List"
  // finds no row, and neither does a key that still has its dashes.
  for (const OptionSpec& option : kOptions) {
    if (option.word == key) return &option;
  }
  return nullptr;
}

// The result holds views into `argv`, whose strings must outlive it. For example, "-name --list
// foo" gives the option -name, its value --list and the dropped word foo, so --list is not read as
// a command there.
std::vector<CommandLineWord> commandLineWords(int argc, char** argv) {
  using Kind = CommandLineWord::Kind;
  std::vector<CommandLineWord> words;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    // Two dashes must be tested before one, because "--list" also starts with "-". A bare "--"
    // passes here as an option with an empty key.
    if (word.starts_with("--")) {
      words.push_back({word, Kind::Option, 2});
    } else if (word.starts_with("-")) {
      words.push_back({word, Kind::Option, 1});
      // The next word is the value, whatever it holds.
      if (i + 1 < argc) words.push_back({argv[++i], Kind::Value});
    } else {
      // A word that neither starts with a dash nor follows a single-dash option is kept in the
      // list, so that callers can still see it.
      words.push_back({word, Kind::Dropped});
    }
  }
  return words;
}

// With arguments that are all dropped words the result is an empty dictionary, which is not the
// same as the nullopt for no arguments at all.
std::optional<OptionDictionary> readOptionWords(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  OptionDictionary options;
  const std::vector<CommandLineWord> words = commandLineWords(argc, argv);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const CommandLineWord& word = words[i];
    // Value words are skipped here because the option before them has already taken them, by
    // looking one entry ahead.
    if (word.kind != CommandLineWord::Kind::Option) continue;
    std::string key(word.key());
    if (word.dashes == 2) {
      // The set takes its copy before the next line moves `key` away; the other order would insert
      // a moved-from string.
      options.doubleDashFlags.insert(key);
      options.insert_or_assign(std::move(key), OptionValue(1));
    } else if (i + 1 < words.size() && words[i + 1].kind == CommandLineWord::Kind::Value) {
      // Keeps the set in step with the last spelling: "--name -name x" ends with the text "x" and
      // no mark, while "-name x --name" ends with the number 1 and the mark.
      options.doubleDashFlags.erase(key);
      options.insert_or_assign(std::move(key), OptionValue(std::string(words[i + 1].text)));
    } else {
      // A last "-name" without a value also stores 1, but unmarked, so it can be told from
      // "--name".
      options.doubleDashFlags.erase(key);
      options.insert_or_assign(std::move(key), OptionValue(1));
    }
  }
  return options;
}
