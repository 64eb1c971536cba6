// Smart playlists on the command line: their rules shown, and --live
// against what the player stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "expected_runs.h"
#include "program_run.h"
#include "smart_rules_maker.h"

namespace {

using namespace smart_maker;

// Takes three bytes at a time as 24 bits and writes them as four digits of six bits. A short last
// group is filled with zero bits and padded: the single byte 0x41 becomes 0x410000, whose first
// two digits are both 16, giving "QQ==". Empty input gives an empty string.
std::string base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      // Without the cast to unsigned char a byte above 0x7F could be negative and set the bits of
      // the bytes before it.
      group = group << 8 | (k < count ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    }
    // A group of count bytes fills count + 1 digits, and the rest become '='. The shift binds
    // tighter than the mask, so each digit is cut out after it has been moved down.
    for (std::size_t k = 0; k < 4; ++k) out += k <= count ? kDigits[group >> (18 - 6 * k) & 63] : '=';
  }
  return out;
}

// Writes one playlist entry with its rules as raw bytes in base64. The stored tracks are written
// as given and need not fit the rules, which is how the tests tell a stored listing from an
// evaluated one. Names go into the XML unescaped, so they must not contain markup characters.
std::string smartPlaylist(int id, const std::string& persistentId, const std::string& name, const std::string& info,
                          const std::string& criteria, const std::vector<int>& stored) {
  std::string out = "<dict><key>Name</key><string>" + name + "</string><key>Playlist ID</key><integer>" +
                    std::to_string(id) + "</integer><key>Playlist Persistent ID</key><string>" + persistentId +
                    "</string><key>Smart Info</key><data>" + base64(info) + "</data><key>Smart Criteria</key><data>" +
                    base64(criteria) + "</data><key>Playlist Items</key><array>";
  for (int track : stored) out += "<dict><key>Track ID</key><integer>" + std::to_string(track) + "</integer></dict>";
  return out + "</array></dict>";
}

// Makes a rule that holds for the tracks of another playlist. It is shown as playlistid = with the
// number in sixteen hex digits, so 0xAA refers to the playlist written with "00000000000000AA".
std::string playlistRule(std::uint64_t persistentId) { return rule(0x28, 0x1, numbers(persistentId, persistentId)); }

// Four tracks, D kept in the cloud; smart playlists of every kind of outcome.
std::string handMadeLibrary() {
  std::string tracks;
  struct Track {
    int id;
    const char* name;
    const char* genre;
    int plays;
    bool file;
  };
  // The tracks differ in just what the rules and listings ask about. Genre contains "Jazz" for B
  // and C, play counts order B, A, D, and D alone has no file.
  for (const Track& t : {Track{1, "A", "Rock", 5, true}, Track{2, "B", "Cool Jazz", 9, true},
                         Track{3, "C", "Jazz", 0, true}, Track{4, "D", "Pop", 1, false}}) {
    tracks += "<key>" + std::to_string(t.id) + "</key><dict><key>Track ID</key><integer>" + std::to_string(t.id) +
              "</integer><key>Name</key><string>" + t.name + "</string><key>Genre</key><string>" + t.genre +
              "</string><key>Total Time</key><integer>100</integer>";
    // A track that was never played gets no Play Count key at all, so C also tests a rule on a key
    // that is missing.
    if (t.plays > 0) tracks += "<key>Play Count</key><integer>" + std::to_string(t.plays) + "</integer>";
    if (t.file) tracks += "<key>Location</key><string>file:///m/" + std::string(t.name) + ".mp3</string>";
    tracks += "</dict>";
  }
  // Shown as Genre ~ "*Jazz*", so it selects "Cool Jazz" as well as "Jazz": tracks 2 and 3.
  const std::string jazz = list(false, {rule(0x08, 0x01000002, utf16(u"Jazz"))});
  // Shown as "Play Count" > 0, which holds for tracks 1, 2 and 4.
  const std::string played = list(false, {rule(0x16, 0x10, numbers(0, 0))});
  std::string genius = info();
  // This byte alone makes the list a Genius list, which --live does not evaluate.
  genius[14] = 1;
  std::string playlists =
      "<dict><key>Name</key><string>Library</string><key>Playlist ID</key><integer>1</integer>"
      "<key>Master</key><true/><key>Playlist Items</key><array>"
      "<dict><key>Track ID</key><integer>1</integer></dict><dict><key>Track ID</key><integer>2</integer></dict>"
      "<dict><key>Track ID</key><integer>3</integer></dict><dict><key>Track ID</key><integer>4</integer></dict>"
      "</array></dict>";
  // The stored track is A, which is Rock, while the rules select B and C. No track is in both, so
  // a listing shows at once which of the two it used.
  playlists += smartPlaylist(2, "00000000000000AA", "Jazz", info(), jazz, {1});
  // Limited to the two most played, B with 9 and A with 5, which cuts D with 1. Nothing is stored,
  // so any track listed comes from evaluation.
  playlists += smartPlaylist(3, "00000000000000BB", "Top", info(true, 3, 0x19, 2), played, {});
  playlists += smartPlaylist(4, "00000000000000CC", "InJazz", info(), list(false, {playlistRule(0xAA)}), {});
  // Three tracks fit the rule and one is kept at random, so the player's choice cannot be worked
  // out again. The stored track is D, which is listed only under --all.
  playlists += smartPlaylist(5, "00000000000000DD", "Random", info(true, 3, 0x02, 1), played, {4});
  // Loop1 and Loop2 each ask for the other's tracks, so neither can be evaluated without the
  // other.
  playlists += smartPlaylist(6, "0000000000000011", "Loop1", info(), list(false, {playlistRule(0x22)}), {1});
  playlists += smartPlaylist(7, "0000000000000022", "Loop2", info(), list(false, {playlistRule(0x11)}), {1});
  // The same rules as Jazz, cut after 100 bytes, so reading them stops there and the message names
  // byte 100.
  playlists += smartPlaylist(8, "00000000000000EE", "Broken", info(), jazz.substr(0, 100), {2});
  playlists += smartPlaylist(9, "00000000000000E0", "Genius", genius, "", {3});
  playlists +=
      smartPlaylist(10, "00000000000000E1", "Odd", info(), list(false, {rule(0x0C, 0x10, numbers(1, 1))}), {1});
  // No playlist has this identifier. The rule can be evaluated and selects nothing, so the stored
  // A must not appear and no fallback is announced.
  playlists += smartPlaylist(11, "00000000000000E2", "Missing", info(), list(false, {playlistRule(0xFF)}), {1});
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>Tracks</key><dict>" + tracks +
         "</dict><key>Playlists</key><array>" + playlists + "</array></dict></plist>";
}

// Said where nothing was listed, as D has no file.
const std::string kNoFileNote =
    "trelmix: 1 of the library's 4 tracks have no file on this computer; --all lists them too\n";

// With --live a playlist holds what its rules select now. Where they cannot be followed, the
// stored tracks are listed, the reason is reported and the run still succeeds. Options that only
// refer to playlists, such as -where, %{playlist}, -csv and --stats, have to see the same members
// as -playlist does.
TEST(SmartPlaylists, LiveHoldsWhatTheRulesSelectOrSaysWhyNot) {
  auto fallback = [](const std::string& name, const std::string& why) {
    return "trelmix: playlist " + name + ": " + why + "; its stored tracks are listed\n";
  };
  // Top is chosen by play count, B before A, but listed in library order as A, B. In the row with
  // "playlist = jazz", the evaluated Jazz holds B and C, and B drops out because it is also in
  // Top, whose identifier matches in lower case. For A, %{playlist} loses Jazz and Missing and
  // gains Top, while Loop1, Loop2 and Odd stay through their stored tracks. Under --stats the nine
  // plays are all B's, as C has none.
  expectRuns(
      handMadeLibrary(),
      {
          {{"--list", "-playlist", "Jazz", "-format", "%{Name}"}, "A\n"},
          {{"--list", "--live", "-playlist", "Jazz", "-format", "%{Name}"}, "B\nC\n"},
          {{"--list", "--live", "-playlist", "Top", "-format", "%{Name}"}, "A\nB\n"},
          {{"--list", "--live", "-playlist", "InJazz", "-format", "%{Name}"}, "B\nC\n"},
          {{"--list", "--live", "-playlist", "Missing", "-format", "%{Name}"}, "", kNoFileNote},
          {{"--list", "--live", "-playlist", "J*", "-format", "%{Name}"}, "B\nC\n"},
          {{"--list", "--live", "--all", "-playlist", "Random", "-format", "%{Name}"},
           "D\n",
           fallback("Random", "it picks at random under a limit that cuts")},
          {{"--list", "--live", "-playlist", "Loop1", "-format", "%{Name}"},
           "A\n",
           fallback("Loop1", "its rules reach playlist Loop1 again")},
          {{"--list", "--live", "-playlist", "Broken", "-format", "%{Name}"},
           "B\n",
           fallback("Broken", "its rules cannot be read: Smart Criteria cut short at byte 100")},
          {{"--list", "--live", "-playlist", "Genius", "-format", "%{Name}"},
           "C\n",
           fallback("Genius", "it is a Genius list")},
          {{"--list", "--live", "-playlist", "Odd", "-format", "%{Name}"},
           "A\n",
           fallback("Odd", "its rules name a field whose meaning is not known")},
          {{"--list", "-where", "playlist = jazz", "-format", "%{Name}"}, "A\n"},
          {{"--list", "--live", "-where", "playlist = jazz and playlistid != 00000000000000bb", "-format", "%{Name}"},
           "C\n"},
          {{"--playlists", "--live", "-playlist", "[JT]*"},
           "Listing playlists...\n(2)\t Jazz - 2 tracks \n(3)\t Top - 2 tracks \n"},
          {{"--playlists", "-playlist", "[JT]*"},
           "Listing playlists...\n(2)\t Jazz - 1 track \n(3)\t Top - 0 tracks \n"},
          {{"--list", "--live", "--plist"}, "", "trelmix: --live does not apply to --plist\n", 2},
          {{"--list", "-name", "A", "-format", "%{Name}: %{playlist}"},
           "A: Library, Jazz, Loop1, Loop2, Odd, Missing\n"},
          {{"--list", "--live", "-name", "A", "-format", "%{Name}: %{playlist}"},
           "A: Library, Top, Loop1, Loop2, Odd\n"},
          {{"--list", "--live", "-playlist", "Top", "-csv", "Name,playlistid"},
           "Name,playlistid\r\nA,\"00000000000000BB, 0000000000000011, 0000000000000022, 00000000000000E1\"\r\n"
           "B,\"00000000000000AA, 00000000000000BB, 00000000000000CC, 00000000000000EE\"\r\n"},
          {{"--stats", "--live", "-playlist", "Jazz"},
           "Tracks: 2\nTotal time: 0:00:00\nTotal size: 0 B\nArtists: 0\nAlbums: 0\nGenres: 2\nPlays: 9\n"},
          {{"--list", "--live", "--m3u", "-playlist", "Jazz"},
           "#EXTM3U\n#PLAYLIST:Jazz\n#EXTINF:0,Unknown - B\n/m/B.mp3\n#EXTINF:0,Unknown - C\n/m/C.mp3\n"},
      });
}

// The playlists of a cycle keep their stored tracks, whichever is evaluated
// first; one that names one of them is evaluated on those tracks.
TEST(SmartPlaylists, ACycleKeepsItsOwnPlaylistsOnly) {
  std::string library = handMadeLibrary();
  // OnLoop asks for the tracks of Loop1 but is not asked for by either loop. Its own stored list
  // is empty, so the expected A can only come from evaluating it on the stored track of Loop1,
  // without a notice.
  const std::string onLoop =
      smartPlaylist(13, "0000000000000033", "OnLoop", info(), list(false, {playlistRule(0x11)}), {});
  // The new playlist goes in front of the text that closes the playlist array. That text must stay
  // as handMadeLibrary ends it: if it is not found, insert throws std::out_of_range.
  library.insert(library.rfind("</array></dict></plist>"), onLoop);
  expectRuns(library, {
                          {{"--list", "--live", "-playlist", "OnLoop", "-format", "%{Name}"}, "A\n"},
                          {{"--list", "--live", "-playlist", "Loop2", "-format", "%{Name}"},
                           "A\n",
                           "trelmix: playlist Loop2: its rules reach playlist Loop2 again; its stored tracks are "
                           "listed\n"},
                      });
}

// The rules and the limit are read as keys, so they can be printed, selected on and sorted by. A
// playlist whose rules cannot be read has empty values for them, and the reason is reported once
// the query or the output asks for them.
TEST(SmartPlaylists, RulesAndLimitAreKeysOfPlaylists) {
  // The pattern "[!BG]*" leaves out Broken and Genius, and "-where rules" drops Library, which has
  // none. In the second row the "[!o]" keeps the two loops out. Sorting by limit looks at Broken
  // as well, hence its message even though only Top is printed. Top comes first because "-sort
  // ..." is greater than "-limit 1". It stores no track, which adds the note about missing files.
  expectRuns(
      handMadeLibrary(),
      {
          {{"--playlists", "-where", "rules", "-playlist", "[!BG]*", "-format", "%{Name}: %{rules} <%{limit}>"},
           "Jazz: Genre ~ \"*Jazz*\" <>\n"
           "Top: \"Play Count\" > 0 <-sort 'Play Count desc' -limit 2>\n"
           "InJazz: playlistid = \"00000000000000AA\" <>\n"
           "Random: \"Play Count\" > 0 <-limit 1>\n"
           "Loop1: playlistid = \"0000000000000022\" <>\n"
           "Loop2: playlistid = \"0000000000000011\" <>\n"
           "Odd: unknown(0x0C) <>\n"
           "Missing: playlistid = \"00000000000000FF\" <>\n"},
          {{"--playlists", "-playlist", "[BGL][!o]*", "-csv", "Name,rules"},
           "Name,rules\r\nLibrary,\r\nBroken,\r\nGenius,\r\n",
           "trelmix: playlist Broken: its rules cannot be read: Smart Criteria cut short at byte 100\n"},
          {{"--playlists", "-sort", "limit desc", "-limit", "1", "-format", "%{Name}"},
           "Top\n",
           "trelmix: playlist Broken: its rules cannot be read: Smart Criteria cut short at byte 100\n" + kNoFileNote},
      });
}

struct Export {
  const char* file;
  const char* persistentId;
  bool storedMembersMatch;  // the export holds every track the player stored
};

// The shared exports' smart playlists; the trimmed ones lack tracks they store.
const Export kExports[] = {
    {"lastfm-itunes-11.1.3.xml", "11A137AEDD7F7BAB", true},
    {"lastfm-itunes-11.1.3.xml", "7D31A640CD8C6929", true},
    {"lastfm-itunes-11.1.3.xml", "4A8CDA4EC5AE794E", true},
    {"lastfm-itunes-11.1.3.xml", "65C365A443369052", true},
    {"lastfm-itunes-11.1.3.xml", "E5E667D2A260A1E0", true},
    {"lastfm-itunes-11.1.3.xml", "DBC2B44A5BD1CDF6", true},
    {"libpytunes-itunes-12.6.xml", "13DFFE3AC910B53B", false},
    {"libpytunes-itunes-12.6.xml", "ABF8B1A21DD8BD2E", false},
    {"libpytunes-itunes-12.6.xml", "406A621EF5497D54", false},
    {"libpytunes-itunes-12.6.xml", "6ECC7561C134F121", true},
    {"libpytunes-itunes-12.6.xml", "212E1389BC9A3FE2", false},
    {"libpytunes-itunes-12.6.xml", "5EC2D4D05FD7AB2D", false},
    {"libpytunes-itunes-12.6.xml", "C8DB77D7F17CA674", false},
    {"playlister-itunes-12.9.5.xml", "DCF3757CD5792CD7", true},
    {"playlister-itunes-12.9.5.xml", "F9B26FEF7D4F5657", true},
    {"playlister-itunes-12.9.5.xml", "1C90CF920D438EB5", true},
    {"playlister-itunes-12.9.5.xml", "2AAFBDCEF1BB5BA3", true},
    {"playlister-itunes-12.9.5.xml", "648A765BCD27F3DF", true},
    {"playlister-itunes-12.9.5.xml", "197E47E0321FCAA3", true},
    {"playlister-itunes-12.9.5.xml", "C69A63FA791DCBBF", true},
    {"plistjs-itunes-9.0.3-small.xml", "CBEA1F13379F04CD", true},
    {"plistjs-itunes-9.0.3-small.xml", "619F42A5429501E0", true},
    {"plistjs-itunes-9.0.3-small.xml", "2A3B4D9E7DF7E1DC", true},
    {"plistjs-itunes-9.0.3-small.xml", "F6C03EFBF4BEB1F4", true},
    {"plistjs-itunes-9.0.3-small.xml", "9501F232E8586901", true},
    {"plistjs-itunes-9.0.3-small.xml", "8E2AFE4E1C2ABB13", true},
    {"plistjs-itunes-9.0.3-small.xml", "CCC0C1B6CCEA8937", true},
    {"plistjs-itunes-9.0.3-small.xml", "3440763CBB97D6F6", true},
    {"plistjs-itunes-9.0.3-small.xml", "9C418444F8C06D46", true},
    {"plistjs-itunes-9.0.3-small.xml", "B8A41A971A08EFE9", true},
    {"tracklist-music-1.0.6.xml", "6EC058CD04B49837", false},
};

// Puts the program name in front, as argument 0. No environment entries are passed, so callers
// name the library with -library.
ProgramRun trelmix(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "trelmix");
  return runProgram(TRELMIX_PATH, ProgramSetup{arguments, {}});
}

// The Track IDs a run writes, one a line, or that its items in JSON name:
// every run of digits.
std::set<std::string> trackIds(const std::string& out) {
  // A set drops order and repeats, so two listings compare equal when they name the same tracks.
  std::set<std::string> ids;
  for (std::size_t at = out.find_first_of("0123456789"); at != std::string::npos;
       at = out.find_first_of("0123456789", at)) {
    // Digits that reach the end of the text give npos here, which is brought down to the size so
    // that the length stays right and the next search finds nothing.
    const std::size_t end = std::min(out.find_first_not_of("0123456789", at), out.size());
    ids.insert(out.substr(at, end - at));
    at = end;
  }
  return ids;
}

// Looks in the tests' own data first and then in the shared data. The second path is returned
// without a check, so callers test whether it exists before they use it.
std::string exportPath(const std::string& file) {
  std::string own = std::string(TESTDATA_DIR) + "/real-libraries/" + file;
  return std::filesystem::exists(own) ? own : std::string(SHARED_TESTDATA_DIR) + "/real-libraries/" + file;
}

// The moment the stored members were computed: the export's Date, or, for
// the one without, the day its newest track was played.
std::vector<std::string> nowOf(const std::string& file) {
  if (file.starts_with("plistjs")) return {"-now", "2010-05-11T07:00:00Z"};
  return {"-now", "export"};
}

// Compares the tracks each playlist stores with those its rules select at the moment of the
// export. Exports that are not present are skipped, so the test also passes where only some of
// them are installed.
TEST(SmartPlaylists, LiveGivesTheStoredMembersOfTheSharedExports) {
  std::size_t matching = 0;
  std::size_t compared = 0;
  for (const Export& e : kExports) {
    const std::string path = exportPath(e.file);
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(std::string(e.file) + " " + e.persistentId);
    ++compared;
    ProgramRun stored = trelmix({"--playlists", "-library", path, "-playlistid", e.persistentId, "--json"});
    // The identifiers that come before the items hold digits too and would be taken for tracks. If
    // the key is missing, the start is the end of the text and the result is empty, where npos
    // itself would make substr throw.
    std::string items = stored.out.substr(std::min(stored.out.find("\"Playlist Items\""), stored.out.size()));
    // Stored items include tracks without a file, so --all is needed for the two sets to be
    // comparable.
    std::vector<std::string> live = {"--list",      "--all",        "--live",  "-library",   path,
                                     "-playlistid", e.persistentId, "-format", "%{Track ID}"};
    for (const std::string& word : nowOf(e.file)) live.push_back(word);
    ProgramRun evaluated = trelmix(live);
    // A fallback would list the stored tracks and match them trivially. Demanding no message shows
    // that the rules were really evaluated.
    EXPECT_EQ(evaluated.err, "");
    const bool same = trackIds(evaluated.out) == trackIds(items);
    // A playlist marked false has to differ, so an entry that starts to match fails the test as
    // well and its mark must be changed.
    EXPECT_EQ(same, e.storedMembersMatch);
    matching += same;
  }
  // The total can hold only when every export was found. It equals the number of entries marked
  // true, 6 + 1 + 7 + 10, and has to change with the table.
  if (compared == std::size(kExports)) {
    EXPECT_EQ(matching, 24u);
  }
}

// Takes the text shown for a playlist's rules and gives it back as a -where expression. Both ways
// must select the same tracks, so what is shown must be complete and must parse again.
TEST(SmartPlaylists, TheirRulesAsWhereSelectWhatLiveSelects) {
  for (const Export& e : kExports) {
    const std::string path = exportPath(e.file);
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(std::string(e.file) + " " + e.persistentId);
    ProgramRun shown =
        trelmix({"--playlists", "-library", path, "-playlistid", e.persistentId, "-format", "%{rules}\t%{limit}"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string rules = shown.out.substr(0, shown.out.find('\t'));
    // What follows the rules is the tab, the limit and the line end, so "\t\n" means that there is
    // no limit.
    if (shown.out.substr(rules.size()) != "\t\n") continue;  // a limit: the rules alone select more
    // Over the master playlist's tracks, as the rules are.
    std::vector<std::string> where = {"--list", "--all", "-library", path, "-format", "%{Track ID}"};
    // Asks which playlist has the key Master and takes the first line of the answer. Without such
    // a playlist the expression runs over the whole library.
    ProgramRun master =
        trelmix({"--playlists", "-library", path, "-where", "Master", "-format", "%{Playlist Persistent ID}"});
    if (!master.out.empty()) where.insert(where.end(), {"-playlistid", master.out.substr(0, master.out.find('\n'))});
    std::vector<std::string> live = {"--list",      "--all",        "--live",  "-library",   path,
                                     "-playlistid", e.persistentId, "-format", "%{Track ID}"};
    // Both runs get the same moment, or rules on age could select different tracks.
    for (const std::string& word : nowOf(e.file)) {
      where.push_back(word);
      live.push_back(word);
    }
    // A playlist without conditions shows no text. Then -where is left out and nothing narrows the
    // list.
    if (!rules.empty()) where.insert(where.end(), {"-where", rules});
    EXPECT_EQ(trackIds(trelmix(where).out), trackIds(trelmix(live).out)) << rules;
  }
}

}  // namespace
