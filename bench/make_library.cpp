// make_library [--distinct] [--earlier] N SEED OUT.xml [PLAYLISTS SIZE]: writes a synthetic library of N
// tracks, laid out like a desktop player's XML export, for the benchmark. The
// same N and SEED give the same bytes on every platform: the generator uses its
// own random numbers and date arithmetic, nothing from the standard library
// whose results may differ between implementations. With PLAYLISTS and SIZE its
// playlists are that many of SIZE tracks each, drawn from the whole library.
// --distinct gives each track an album of its own by an artist of its own, and
// a numbered name, album, artist and composer: texts that hardly ever repeat,
// the worst case for grouping, sorting and the reader's shared texts.
// --earlier writes an export of the same library from before, for --changes:
// 1% of its tracks not yet there (added since), 1% more that are gone now
// (removed since), and a third of the played ones, 10% of all, with fewer
// plays; every other track as the library has it.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: small, fast, and the same everywhere.
class Random {
 public:
  // The seed is the whole starting state, so two generators with equal seeds give equal sequences.
  // Zero is as usable as any other seed, since `next()` adds its constant before mixing.
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // Steps the state by a fixed odd constant, then mixes a copy of it by shifts and
  // multiplications. The arithmetic relies on unsigned 64-bit wraparound, which C++ defines, so it
  // must stay in `std::uint64_t`. One call is one step, and adding or dropping a call anywhere
  // shifts what later code draws from the same generator.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // A number in [low, high].
  std::int64_t between(std::int64_t low, std::int64_t high) {
    // Needs `low <= high` and a range smaller than the full 64 bits, or the divisor would be zero.
    // With low 1 and high 18 the divisor is 18, the remainder is 0 to 17 and the result 1 to 18.
    // Takes exactly one draw, even when `low == high`.
    return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
  }
  // True with the given chance in percent.
  bool percent(unsigned chance) { return next() % 100 < chance; }
  // The array length is deduced from the argument, so tables need no separate count. It is also
  // the divisor: adding or removing an entry changes which entry a given draw selects, and with it
  // the output for existing seeds.
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[next() % N];
  }

 private:
  // Advanced by each draw. Code that must share one sequence takes the generator by reference,
  // because a copy would repeat the same numbers.
  std::uint64_t state_;
};

// This table and those below are indexed by random draws, so inserting, deleting or reordering
// entries changes the library that a given seed produces. The accented names give multi-byte UTF-8
// text to the XML and the file paths.
const char* const kFirstNames[] = {
    "John",    "Nina",   "Amy",    "David",   "Joni",       "Miles",     "Ella",      "Marvin",  "Aretha",
    "Leonard", "Patti",  "Tom",    "Kate",    "Neil",       "Björk",     "Beyoncé",   "Róisín",  "Sigur",
    "Ólafur",  "Jóhann", "Zoë",    "Édith",   "Antonín",    "Françoise", "Sébastien", "Chloé",   "José",
    "Agnès",   "Søren",  "Mariza", "Ryuichi", "Anoushka",   "Fela",      "Youssou",   "Billie",  "Frank",
    "Sam",     "Otis",   "Etta",   "Chet",    "Thelonious", "Herbie",    "Kurt",      "Courtney"};
const char* const kLastNames[] = {
    "Simone",      "Winehouse", "Bowie",   "Mitchell", "Davis",   "Fitzgerald",     "Gaye",     "Franklin",
    "Cohen",       "Smith",     "Waits",   "Bush",     "Young",   "Guðmundsdóttir", "Murphy",   "Arnalds",
    "Jóhannsson",  "Keating",   "Piaf",    "Dvořák",   "Hardy",   "Tellier",        "Gonzáles", "Varda",
    "Kierkegaard", "Sakamoto",  "Shankar", "Kuti",     "N'Dour",  "Holiday",        "Ocean",    "Cooke",
    "Redding",     "James",     "Baker",   "Monk",     "Hancock", "Vile",           "Barnett"};
const char* const kBandAdjectives[] = {"Black",   "Velvet", "Electric", "Silver", "Arctic",   "Flaming", "Broken",
                                       "Crystal", "Golden", "Wild",     "Quiet",  "Midnight", "Neon",    "Paper",
                                       "Iron",    "Glass",  "Lonely",   "Happy",  "Atomic",   "Blue"};
const char* const kBandNouns[] = {"Keys",    "Underground", "Monkeys", "Lips",    "Social Scene",
                                  "Castles", "Pumpkins",    "Lungs",   "Strokes", "Killers",
                                  "Horses",  "Ghosts",      "Wolves",  "Tigers",  "Machines",
                                  "Hearts",  "Rivers",      "Shadows", "Saints"};
// Whole names that real libraries hold, with the characters that stress a reader.
const char* const kSpecialArtists[] = {"Simon & Garfunkel",
                                       "Earth, Wind & Fire",
                                       "Hall & Oates",
                                       "Motörhead",
                                       "Mötley Crüe",
                                       "Sigur Rós",
                                       "Café Tacvba",
                                       "坂本龍一",
                                       "Мумий Тролль",
                                       "Los Fabulosos Cadillacs",
                                       "AC/DC",
                                       "Guns N' Roses",
                                       "Florence + the Machine",
                                       "Belle & Sebastian",
                                       "Mumford & Sons",
                                       "Hüsker Dü",
                                       "Björk",
                                       "Queensrÿche",
                                       "Blue Öyster Cult",
                                       "M83",
                                       "!!!",
                                       "Ásgeir",
                                       "Ñu",
                                       "Die Ärzte",
                                       "Ибица",
                                       "<Unknown Band>"};
const char* const kTitleWords[] = {
    "Love", "Night", "Train", "Rain",   "Heart", "Fire",  "Dream", "River", "Midnight", "Summer", "Winter", "City",
    "Road", "Home",  "Light", "Shadow", "Song",  "Blues", "Dance", "Ghost", "Angel",    "Devil",  "Moon",   "Sun",
    "Star", "Ocean", "Wind",  "Time",   "Money", "Girl",  "Boy",   "Baby",  "Paradise", "Heaven", "Street"};
const char* const kTitleLinks[] = {"of", "in the", "on the", "and", "for", "from the", "to", "&", "with"};
// Besides accents and other scripts, these hold '&', '<' and double quotes, which exercise
// `xmlText` in the Name value and `fileName` in the Location value.
const char* const kSpecialTitles[] = {"Ágætis byrjun",
                                      "Für Elise",
                                      "Ça plane pour moi",
                                      "Sous le ciel de Paris",
                                      "夜に駆ける",
                                      "Группа крови",
                                      "Mañana",
                                      "Déjà Vu",
                                      "Smörgåsbord",
                                      "Naïve",
                                      "Rock & Roll",
                                      "Rhythm & Blues",
                                      "Crème brûlée",
                                      "Señorita",
                                      "Straße",
                                      "Piña Colada",
                                      "1 < 2",
                                      "Don't Stop Me Now",
                                      "\"Heroes\"",
                                      "Über",
                                      "Canción"};
const char* const kAlbumSuffixes[] = {
    "", "", "", "", "", " (Deluxe Edition)", " (Remastered)", " [Live]", " - EP", " (Original Soundtrack)"};
// Repeated entries are the weighting: Rock and Pop stand twice among 25 entries, so each comes up
// in 2 of 25 draws and the other genres in 1 of 25.
const char* const kGenres[] = {"Rock",
                               "Rock",
                               "Alternative",
                               "Pop",
                               "Pop",
                               "Electronic",
                               "Jazz",
                               "Classical",
                               "Hip-Hop/Rap",
                               "R&B/Soul",
                               "Singer/Songwriter",
                               "Country",
                               "Blues",
                               "Soundtrack",
                               "Ambient",
                               "Dance",
                               "World",
                               "Metal",
                               "Folk",
                               "Reggae",
                               "Latin",
                               "Punk",
                               "Indie Rock",
                               "Musique française",
                               "Techno"};
const char* const kComments[] = {"Visit http://example.bandcamp.com",
                                 "Amazon.com Song ID: 202384713",
                                 "Ripped from vinyl",
                                 "Great live version",
                                 "Gift from Sam & Alex",
                                 "Remaster 2011",
                                 "Recorded live at the Olympia, Paris"};

// What an album's audio tracks share. Video tracks bring their own kind, bit rate and extension
// and ignore these values, `purchased` and `drm` included.
struct Format {
  const char* kind;
  const char* extension;
  int bitRate;  // kilobits per second
  bool purchased;
  bool drm;
};
// Entry i is chosen with the weight at position i of `kAudioFormatWeights`, so both tables must
// change together. The same kind may appear at several bit rates.
const Format kAudioFormats[] = {{"MPEG audio file", "mp3", 192, false, false},
                                {"MPEG audio file", "mp3", 320, false, false},
                                {"MPEG audio file", "mp3", 128, false, false},
                                {"AAC audio file", "m4a", 256, false, false},
                                {"Apple Lossless audio file", "m4a", 1411, false, false},
                                {"Purchased AAC audio file", "m4a", 256, true, false},
                                {"Protected AAC audio file", "m4p", 128, true, true},
                                {"WAV audio file", "wav", 1411, false, false}};
// Chances in percent, in the order of `kAudioFormats`. They must add up to 100, because
// `makeAlbum` subtracts them from a roll of 0 to 99 and has no other bound on its index.
const unsigned kAudioFormatWeights[] = {30, 10, 10, 20, 12, 12, 3, 3};

constexpr std::int64_t kMacEpochOffset = 2082844800;  // seconds from 1904 to 1970
// Fixed rather than read from the system, so that the output does not depend on where the program
// runs.
constexpr std::int64_t kLocalOffset = -5 * 3600;      // the exporting machine's time zone
constexpr std::int64_t kFirstDate = 1104537600;       // 2005-01-01
constexpr std::int64_t kLastDate = 1577836800;        // 2020-01-01

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // Moves day zero to 0000-03-01. Years then run from March to February, which puts the leap day
  // at the end of a year and lets the month lengths follow one formula. Day 0 becomes 719468,
  // which is era 4 and day 135080 of that era.
  days += 719468;
  // An era is 400 years, or 146097 days. Integer division rounds towards zero, so negative values
  // are shifted first to get the floor; `dayOfEra` then lies in 0 to 146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days before dividing by 365. For day 135080 this is (135080 - 92 + 3 - 0) /
  // 365 = 369, and the day of the year below becomes 306.
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and 153 is the number of days in five months from March on. Day
  // 306 gives (5 * 306 + 2) / 153 = 10, which is January.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  // January and February belong to the March-based year before, so they add one. Day 0 gives 369 +
  // 4 * 400 + 1 = 1970.
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
}

// Collects output in memory and passes it to the file in blocks of about 1 MiB. It neither closes
// the file nor flushes when destroyed, so the owner must call `flush()` after the last write and
// close the file itself.
class Writer {
 public:
  // The room beyond the flush limit lets a short text cross the limit without making the buffer
  // grow.
  explicit Writer(std::FILE* file) : file_(file) { buffer_.reserve(kFlushAt + 4096); }

  // The muted check comes before the append, so text buffered earlier stays and is still written.
  // The callers have built their strings by then, so their random draws have happened either way.
  Writer& operator<<(std::string_view text) {
    if (muted_) return *this;
    buffer_ += text;
    if (buffer_.size() >= kFlushAt) flush();
    return *this;
  }
  // Formats into a local buffer and goes through the text overload, so muting and flushing work
  // the same for numbers. 24 bytes hold the longest 64-bit value: 19 digits, a sign and the
  // terminator.
  Writer& operator<<(std::int64_t number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%" PRId64, number);
    return *this << std::string_view(digits);
  }
  // Clears the buffer even when the write came up short, so the lost block is not retried and
  // memory stays bounded. The failure is kept in `failed_`, because `operator<<` ignores the
  // result; a later successful flush does not reset it.
  bool flush() {
    const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    buffer_.clear();
    failed_ = failed_ || !ok;
    return ok;
  }
  bool failed() const { return failed_; }
  // While muted, what is written is dropped: a track left out still makes
  // its random draws, so that the tracks after it stay the same.
  void mute(bool muted) { muted_ = muted; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  std::FILE* file_;
  std::string buffer_;
  bool failed_ = false;
  bool muted_ = false;
};

// The text as XML character data. Exports write '&' as "&#38;"; `namedAmp`
// picks "&amp;" instead, as a library saved by another tool has it.
std::string xmlText(std::string_view text, bool namedAmp) {
  std::string out;
  out.reserve(text.size() + 8);
  // Works on single bytes. The bytes of a multi-byte UTF-8 character are outside the ASCII range,
  // so none of them can match a case here. Quotes are left alone, as they need no escape in
  // element content.
  for (char c : text) {
    switch (c) {
      case '&':
        out += namedAmp ? "&amp;" : "&#38;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A path component as the player names files: no slash or colon.
std::string fileName(std::string_view text) {
  // Replaces byte by byte, so the length stays the same and UTF-8 sequences survive. "AC/DC"
  // becomes "AC_DC"; with the slash kept it would turn into two directories.
  std::string out(text);
  for (char& c : out) {
    if (c == '/' || c == ':' || c == '<' || c == '>' || c == '"' || c == '?') c = '_';
  }
  return out;
}

// Makes a path fit for a file URL. The slash is among the kept characters, so it must already mean
// a separator: components go through `fileName` first. "Sigur Rós" becomes "Sigur%20R%C3%B3s".
std::string percentEncoded(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    // Where `char` is signed, bytes above 127 would be negative and the shift below would index
    // outside `kHex`.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        std::strchr("-._~!$&'()*+,;=@/", c) != nullptr) {
      // '&' is kept too, so the result still needs `xmlText` before it goes into the document.
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// One draw gives 16 upper-case hex digits, with leading zeros, plus the terminator. Nothing checks
// for duplicates; with 64 random bits they are merely very unlikely.
std::string persistentId(Random& random) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIX64, random.next());
  return text;
}

std::string isoDate(std::int64_t unixSeconds) {
  int year = 0, month = 0, day = 0;
  // The remainder of a negative number is negative in C++, so a day is added and the remainder
  // taken again. For -1 this gives 86399 seconds and day -1, thus 1969-12-31T23:59:59Z. Release
  // dates before 1970 depend on it.
  const std::int64_t seconds = ((unixSeconds % 86400) + 86400) % 86400;
  const std::int64_t days = (unixSeconds - seconds) / 86400;
  civilFromDays(days, year, month, day);
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, day, static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

// The second chance applies to what the first leaves over: 12% special names, 45% of the other
// 88%, about 40%, bands, and about 48% a first and a last name.
std::string artistName(Random& random) {
  if (random.percent(12)) return random.pick(kSpecialArtists);
  if (random.percent(45)) return std::string("The ") + random.pick(kBandAdjectives) + " " + random.pick(kBandNouns);
  return std::string(random.pick(kFirstNames)) + " " + random.pick(kLastNames);
}

std::string titleText(Random& random) {
  if (random.percent(6)) return random.pick(kSpecialTitles);
  std::string title = random.pick(kTitleWords);
  // Forms 0, 2 and 3 leave the single word as it is, and 1 puts "My" before it. Forms 4 to 7 join
  // two words with a link, and 7 puts one more word in front, as in "Blue Train in the Rain" with
  // five parts of that shape.
  const int form = static_cast<int>(random.between(0, 7));
  if (form >= 4) title = title + " " + random.pick(kTitleLinks) + " " + random.pick(kTitleWords);
  if (form == 7) title = std::string(random.pick(kTitleWords)) + " " + title;
  if (form == 1) title = "My " + title;
  return title;
}

// Drawn once per album and then read by the tracks on it, so that they agree on artist, year,
// format and counts.
struct Album {
  std::string artist;
  std::string name;
  std::string genre;  // empty: the tracks have no Genre
  std::string composer;
  // Points into the static `kAudioFormats`, so copies of an album stay valid and nothing has to be
  // freed.
  const Format* format;
  int trackCount;
  int discCount;
  int year;
  bool compilation;
  bool albumArtist;  // the tracks carry "Album Artist"
  bool counted;      // the tracks carry disc and track counts
  // Base time in Unix seconds. `TrackWriter::write` adds up to 120 seconds per track, as if the
  // album had been imported in one go.
  std::int64_t added;
};

// `serial`, when not 0, is put after the album's texts to keep them apart.
Album makeAlbum(Random& random, std::int64_t serial) {
  Album album;
  album.compilation = random.percent(5);
  // A compilation carries the field without using a draw, since `||` stops early. Draws may depend
  // on earlier results like this; what must stay fixed is the order of the statements.
  album.albumArtist = album.compilation || random.percent(60);
  album.counted = random.percent(50);
  album.artist = album.compilation ? "Various Artists" : artistName(random);
  album.name = titleText(random) + random.pick(kAlbumSuffixes);
  album.genre = random.percent(8) ? "" : random.pick(kGenres);
  album.composer = random.percent(30) ? artistName(random) : "";
  // Walks down the weights until the roll falls inside one. A roll of 65 becomes 35, 25 and 15
  // after the weights 30, 10 and 10, and 15 is below 20, so index 3 is taken.
  unsigned roll = static_cast<unsigned>(random.between(0, 99));
  std::size_t index = 0;
  while (roll >= kAudioFormatWeights[index]) roll -= kAudioFormatWeights[index++];
  album.format = &kAudioFormats[index];
  album.trackCount = static_cast<int>(random.between(1, 18));
  album.discCount = random.percent(8) ? 2 : 1;
  album.year = static_cast<int>(random.between(1955, 2019));
  album.added = random.between(kFirstDate, kLastDate);
  // Comes after the draws above, so a serial does not change how many numbers an album uses. One
  // disc with one track makes the caller start a new album, and so a new serial, for each track.
  // An empty composer stays empty, because that is how `write` knows to leave the field out.
  if (serial != 0) {
    const std::string number = " " + std::to_string(serial);
    album.artist += number;
    album.name += number;
    if (!album.composer.empty()) album.composer += number;
    album.trackCount = 1;
    album.discCount = 1;
  }
  return album;
}

// Writes track entries to `out`, drawing their details from `random`. It keeps references, and a
// view of the media folder, so the writer, the generators and the folder string must outlive it.
class TrackWriter {
 public:
  // `fewerPlays`, when given, draws which played tracks had fewer plays.
  TrackWriter(Writer& out, Random& random, std::string_view mediaFolder, bool distinct, Random* fewerPlays = nullptr)
      : out_(out), random_(random), mediaFolder_(mediaFolder), distinct_(distinct), fewerPlays_(fewerPlays) {}

  // Escapes the value but not the key, so keys must be plain text. The style of '&' follows
  // `namedAmp_`, which `write` sets anew for each track.
  void text(std::string_view key, std::string_view value) {
    out_ << "\t\t\t<key>" << key << "</key><string>" << xmlText(value, namedAmp_) << "</string>\n";
  }
  void integer(std::string_view key, std::int64_t value) {
    out_ << "\t\t\t<key>" << key << "</key><integer>" << value << "</integer>\n";
  }
  void date(std::string_view key, std::int64_t unixSeconds) {
    out_ << "\t\t\t<key>" << key << "</key><date>" << isoDate(unixSeconds) << "</date>\n";
  }
  void boolean(std::string_view key, bool value) {
    out_ << "\t\t\t<key>" << key << (value ? "</key><true/>\n" : "</key><false/>\n");
  }

  // Choices made inside `write` that the caller needs in order to sort the track into playlists.
  struct Written {
    bool video;
    bool purchased;
  };

  // One entry of "Tracks".
  Written write(std::int64_t id, const Album& album, int disc, int number) {
    Random& r = random_;
    // Drawn before any field goes out, so one track uses the same form of '&' throughout.
    namedAmp_ = r.percent(15);
    const bool video = r.percent(2);
    const bool remote = !video && r.percent(1);  // in the cloud only: no Location
    // Three cases: a video has a 60% chance, an audio track takes it from the album's format, and
    // a remote track counts as purchased whatever its format.
    const bool purchased = video ? r.percent(60) : album.format->purchased || remote;
    const std::string serial = distinct_ ? " " + std::to_string(id) : "";
    // On a compilation, `album.artist` is "Various Artists", so the track draws its own artist.
    // The `serial` here is the track ID, while the album's texts carry the serial given to
    // `makeAlbum`.
    const std::string artist = album.compilation ? artistName(r) + serial : album.artist;
    const std::string name = titleText(r) + serial;
    // Milliseconds: 10 minutes to 2 hours for a video, 1.5 to 8 minutes for audio.
    const std::int64_t totalTime = video ? r.between(600000, 7200000) : r.between(90000, 480000);
    const int bitRate = video ? 1500 : album.format->bitRate;
    const std::int64_t added = album.added + r.between(0, 120);
    // Either the moment it was added or up to 900 days later, so it is not before Date Added.
    const std::int64_t modified = added + (r.percent(30) ? r.between(0, 86400 * 900) : 0);

    out_ << "\t\t<key>" << id << "</key>\n\t\t<dict>\n";
    integer("Track ID", id);
    text("Name", name);
    // The artist has been drawn by now even if the field is left out, and Sort Artist and similar
    // fields below may still use it.
    if (!r.percent(3)) text("Artist", artist);
    if (!video && album.albumArtist) text("Album Artist", album.artist);
    if (!album.composer.empty()) text("Composer", album.composer);
    if (!video) text("Album", album.name);
    if (r.percent(2)) text("Grouping", "Favourites & Rarities");
    if (!album.genre.empty()) text("Genre", album.genre);
    const char* kind = video ? (purchased ? "Purchased MPEG-4 video file" : "MPEG-4 video file") : album.format->kind;
    text("Kind", kind);
    // Milliseconds times kilobits per second gives bits, and dividing by 8 gives bytes. 240000 ms
    // at 256 is 7,680,000 bytes, plus 20,000 to 90,000 for tags and artwork.
    integer("Size", totalTime * bitRate / 8 + r.between(20000, 90000));
    integer("Total Time", totalTime);
    if (!video && album.counted) {
      integer("Disc Number", disc);
      integer("Disc Count", album.discCount);
    }
    if (!video) integer("Track Number", number);
    if (!video && album.counted) integer("Track Count", album.trackCount);
    integer("Year", album.year);
    if (r.percent(3)) integer("BPM", r.between(60, 180));
    date("Date Modified", modified);
    date("Date Added", added);
    integer("Bit Rate", bitRate);
    integer("Sample Rate", r.percent(85) ? 44100 : 48000);
    if (r.percent(12)) text("Comments", r.pick(kComments));
    if (r.percent(30)) {
      // The three play fields are written together or not at all, and the play falls at least an
      // hour after the track was added.
      const std::int64_t played = added + r.between(3600, 86400 * 2000);
      std::int64_t count = r.between(1, 250);
      // Replaces the count with a smaller one, possibly 0. `count` is at least 1, so the range is
      // valid. The draws come from the separate generator, so the main sequence, and with it the
      // rest of the library, stays the same.
      if (fewerPlays_ != nullptr && fewerPlays_->percent(34)) count = fewerPlays_->between(0, count - 1);
      integer("Play Count", count);
      // Seconds since 1904 in local time, while the next field holds the same moment in UTC. For
      // 1577836800 this is 3660663600, which does not fit a signed 32-bit integer.
      integer("Play Date", played + kMacEpochOffset + kLocalOffset);
      date("Play Date UTC", played);
    }
    if (r.percent(10)) {
      integer("Skip Count", r.between(1, 12));
      date("Skip Date", added + r.between(3600, 86400 * 2000));
    }
    if (purchased || r.percent(20)) {
      // Days from 1970 to a day in the album's year, at 07:00 UTC. `year / 4 - 492` counts leap
      // days: 2001 gives 31 * 365 + 500 - 492 = 11323, which is January 1. In a leap year it
      // counts that year's own leap day too, so the range starts on January 2. Adding at most 364
      // keeps the date within the year.
      date("Release Date", ((album.year - 1970) * 365LL + album.year / 4 - 492 + r.between(0, 364)) * 86400 + 7 * 3600);
    }
    // Ratings are stored as 20 per star, so one to five stars become 20 to 100.
    if (r.percent(12)) integer("Rating", 20 * r.between(1, 5));
    if (r.percent(10)) {
      integer("Album Rating", 20 * r.between(1, 5));
      boolean("Album Rating Computed", true);
    }
    if (r.percent(2)) boolean("Loved", true);
    if (r.percent(25)) integer("Normalization", r.between(200, 9000));
    if (album.compilation) boolean("Compilation", true);
    if (r.percent(50)) integer("Artwork Count", 1);
    if (!video && (purchased || r.percent(5))) {
      text("Sort Album", album.name);
      // `rfind` with position 0 tests for a prefix without searching further, and 4 is the length
      // of "The ". "The Black Keys" sorts as "Black Keys". An album artist without the article
      // gets no sort field, while Sort Artist is written either way.
      if (album.artist.rfind("The ", 0) == 0) text("Sort Album Artist", album.artist.substr(4));
      text("Sort Artist", artist.rfind("The ", 0) == 0 ? artist.substr(4) : artist);
      text("Sort Name", name);
    }
    text("Persistent ID", persistentId(r));
    if (purchased && r.percent(10)) boolean("Explicit", true);
    text("Track Type", remote ? "Remote" : "File");
    // Restricted to audio because a video on the same album does not have the album's format.
    if (album.format->drm && !video) boolean("Protected", true);
    if (purchased) boolean("Purchased", true);
    if (video) {
      const bool hd = r.percent(50);
      boolean("Has Video", true);
      boolean("HD", hd);
      integer("Video Width", hd ? 1280 : 640);
      integer("Video Height", hd ? 720 : 480);
      boolean(r.percent(50) ? "Music Video" : "Movie", true);
    }
    // A remote track has no file, so the location and both folder counts are left out together.
    if (!remote) {
      std::string path(mediaFolder_);
      if (video) {
        path += "Movies/" + fileName(name) + ".m4v";
      } else {
        char prefix[32];
        // The disc number goes into the file name when there are two discs, as in "2-07 ", because
        // both discs share one album folder and would repeat "07 ". Disc and track numbers are
        // small here, so 32 bytes are ample.
        if (album.discCount > 1) {
          std::snprintf(prefix, sizeof prefix, "%d-%02d ", disc, number);
        } else {
          std::snprintf(prefix, sizeof prefix, "%02d ", number);
        }
        // Names pass through `fileName` one at a time, before the slashes are added, so the
        // slashes left in the path are separators.
        path += "Music/" + fileName(album.artist) + "/" + fileName(album.name) + "/" + prefix + fileName(name) + "." +
                album.format->extension;
      }
      // Two encodings in a fixed order: first for the URL, then for XML inside `text`. "Rock &
      // Roll" becomes "Rock%20&%20Roll" and then "Rock%20&#38;%20Roll".
      text("Location", "file://" + percentEncoded(path));
      integer("File Folder Count", video ? 4 : 5);
      integer("Library Folder Count", 1);
    }
    out_ << "\t\t</dict>\n";
    return {video, purchased};
  }

 private:
  Writer& out_;
  Random& random_;
  std::string_view mediaFolder_;
  bool distinct_;
  Random* fewerPlays_;
  bool namedAmp_ = false;
};

// Refers to tracks by ID and keeps the order given, duplicates included. An empty list would give
// an empty array; the callers skip the call then, which leaves the key out.
void writeItems(Writer& out, const std::vector<std::int64_t>& ids) {
  out << "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
  for (std::int64_t id : ids)
    out << "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" << id << "</integer>\n\t\t\t\t</dict>\n";
  out << "\t\t\t</array>\n";
}

// Base64 of random bytes, wrapped like the player's <data> values.
void writeData(Writer& out, Random& random, std::string_view key, std::size_t bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out << "\t\t\t<key>" << key << "</key>\n\t\t\t<data>\n";
  std::string line;
  // Three bytes become four characters per round, so a size that is no multiple of 3 is rounded up
  // and no '=' padding is needed. 138 bytes take 46 rounds and 184 characters; 410 take 137 rounds
  // and stand for 411 bytes.
  for (std::size_t i = 0; i < bytes; i += 3) {
    // Mostly zero bytes, as smart-playlist blobs are.
    const std::uint64_t bits = random.percent(25) ? random.next() & 0xFFFFFF : 0;
    // Splits the 24 bits into four groups of 6, the highest first. A zero group of bytes comes out
    // as "AAAA".
    line += kAlphabet[bits >> 18 & 63];
    line += kAlphabet[bits >> 12 & 63];
    line += kAlphabet[bits >> 6 & 63];
    line += kAlphabet[bits & 63];
    // 72 is a multiple of 4, so the length hits it exactly after 18 rounds. The rest is written
    // after the loop.
    if (line.size() == 72) {
      out << "\t\t\t" << line << "\n";
      line.clear();
    }
  }
  if (!line.empty()) out << "\t\t\t" << line << "\n";
  out << "\t\t\t</data>\n";
}

// Track IDs in file order. `audio` and `video` divide `all` between them, while `purchased`
// overlaps both.
struct Playlists {
  std::vector<std::int64_t> all, audio, video, purchased;
};

// Writes one playlist and moves `playlistId` on, so consecutive calls get consecutive IDs. `flags`
// is finished XML and is copied as it is, whereas `name` is escaped. Sampled `ids` are drawn
// before the call begins, thus before the persistent ID and the smart data.
void writePlaylist(Writer& out, Random& random, std::int64_t& playlistId, std::string_view name, std::string_view flags,
                   bool smart, const std::vector<std::int64_t>& ids) {
  out << "\t\t<dict>\n\t\t\t<key>Name</key><string>" << xmlText(name, false) << "</string>\n";
  out << "\t\t\t<key>Playlist ID</key><integer>" << playlistId++ << "</integer>\n";
  out << "\t\t\t<key>Playlist Persistent ID</key><string>" << persistentId(random) << "</string>\n";
  out << flags;
  out << "\t\t\t<key>All Items</key><true/>\n";
  if (smart) {
    writeData(out, random, "Smart Info", 138);
    writeData(out, random, "Smart Criteria", 410);
  }
  if (!ids.empty()) writeItems(out, ids);
  out << "\t\t</dict>\n";
}

// Draws with replacement, so a track may occur more than once and `count` may exceed the size of
// `from`. The check for an empty source prevents a remainder by zero and uses no draws.
std::vector<std::int64_t> sample(Random& random, const std::vector<std::int64_t>& from, std::size_t count) {
  std::vector<std::int64_t> picked;
  if (from.empty()) return picked;
  for (std::size_t i = 0; i < count; ++i) picked.push_back(from[random.next() % from.size()]);
  return picked;
}

void writePlaylists(Writer& out, Random& random, const Playlists& lists) {
  // Track IDs ascend, so the last is the largest, and starting 100 above it keeps playlist IDs
  // apart from track IDs, including the odd ones at `id + 1`.
  std::int64_t playlistId = lists.all.empty() ? 100 : lists.all.back() + 100;
  out << "\t<key>Playlists</key>\n\t<array>\n";
  // Written by hand because this entry has Master before its ID and Visible after it, places that
  // `writePlaylist` has no parameter for.
  out << "\t\t<dict>\n\t\t\t<key>Name</key><string>Library</string>\n\t\t\t<key>Master</key><true/>\n";
  out << "\t\t\t<key>Playlist ID</key><integer>" << playlistId++ << "</integer>\n";
  out << "\t\t\t<key>Playlist Persistent ID</key><string>" << persistentId(random) << "</string>\n";
  out << "\t\t\t<key>Visible</key><false/>\n\t\t\t<key>All Items</key><true/>\n";
  if (!lists.all.empty()) writeItems(out, lists.all);
  out << "\t\t</dict>\n";

  writePlaylist(out, random, playlistId, "Music",
                "\t\t\t<key>Distinguished Kind</key><integer>4</integer>\n\t\t\t<key>Music</key><true/>\n", false,
                lists.audio);
  writePlaylist(out, random, playlistId, "Movies",
                "\t\t\t<key>Distinguished Kind</key><integer>2</integer>\n\t\t\t<key>Movies</key><true/>\n", false,
                lists.video);
  writePlaylist(out, random, playlistId, "Purchased",
                "\t\t\t<key>Distinguished Kind</key><integer>19</integer>\n"
                "\t\t\t<key>Purchased Music</key><true/>\n",
                false, lists.purchased);
  // The last 2% of the tracks in file order, 200 out of 10,000. Below 50 tracks this is 0, and the
  // playlist is written without items.
  const std::size_t recent = lists.all.size() / 50;
  writePlaylist(out, random, playlistId, "Recently Added",
                "\t\t\t<key>Distinguished Kind</key><integer>201</integer>\n", true,
                std::vector<std::int64_t>(lists.all.end() - static_cast<std::ptrdiff_t>(recent), lists.all.end()));
  writePlaylist(out, random, playlistId, "Top 25 Most Played",
                "\t\t\t<key>Distinguished Kind</key><integer>202</integer>\n", true,
                sample(random, lists.audio, std::min<std::size_t>(lists.audio.size(), 25)));
  const char* const kNames[] = {"Road Trip",    "Workout",     "Chill & Study", "Dinner Party",  "Sunday Morning",
                                "Café del Mar", "Rock'n'Roll", "Für Oma",       "Late Night <3", "Summer 2019"};
  // Every other user playlist sits in a folder, as the player nests them.
  // Its persistent ID is fixed, so the random draws stay those of a library
  // without it.
  const std::string_view kFolderId = "F01DE50000000001";
  // The folder is an ordinary entry that has a Folder flag and no items. It comes before the
  // playlists that name it as their parent.
  out << "\t\t<dict>\n\t\t\t<key>Name</key><string>Mixes</string>\n";
  out << "\t\t\t<key>Playlist ID</key><integer>" << playlistId++ << "</integer>\n";
  out << "\t\t\t<key>Playlist Persistent ID</key><string>" << kFolderId << "</string>\n";
  out << "\t\t\t<key>Folder</key><true/>\n\t\t\t<key>All Items</key><true/>\n\t\t</dict>\n";
  const std::string inFolder = "\t\t\t<key>Parent Persistent ID</key><string>" + std::string(kFolderId) + "</string>\n";
  // Grows with the library up to a limit: 5 playlists for a small one, 25 for 100,000 tracks, and
  // 40 from 175,000 on.
  const std::size_t userLists = std::min<std::size_t>(40, 5 + lists.all.size() / 5000);
  for (std::size_t i = 0; i < userLists; ++i) {
    std::string name = kNames[i % std::size(kNames)];
    // After the ten names are used up they repeat with a number: index 10 is "Road Trip 2" and
    // index 20 "Road Trip 3".
    if (i >= std::size(kNames)) {
      name += ' ';
      name += std::to_string(i / std::size(kNames) + 1);
    }
    const auto size = static_cast<std::size_t>(random.between(20, 400));
    // Even indexes go into the folder. The conditional makes a temporary string, which lives until
    // the call returns, so passing it as a view is valid.
    writePlaylist(out, random, playlistId, name, i % 2 == 0 ? inFolder : "", false, sample(random, lists.all, size));
  }
  out << "\t</array>\n";
}

// The playlists of a library made with PLAYLISTS and SIZE: that many user
// playlists, each of SIZE tracks drawn from the whole library, so a listing
// by playlist reads the tracks out of file order.
void writeSampledPlaylists(Writer& out, Random& random, const Playlists& lists, std::size_t count, std::size_t size) {
  std::int64_t playlistId = lists.all.empty() ? 100 : lists.all.back() + 100;
  out << "\t<key>Playlists</key>\n\t<array>\n";
  for (std::size_t i = 0; i < count; ++i) {
    // A `size` of 0 is allowed and gives playlists without items.
    writePlaylist(out, random, playlistId, "Sample " + std::to_string(i + 1), "", false,
                  sample(random, lists.all, size));
  }
  out << "\t</array>\n";
}

// A `count` of 0 asks for the usual set of playlists, which is why `main` rejects 0 when the two
// arguments are given.
struct SampledPlaylists {
  std::size_t count = 0, size = 0;
};

// Writes the document from top to bottom in one pass. Tracks come first because the playlists are
// made from the IDs gathered while writing them; just those IDs stay in memory, not the tracks.
void writeLibrary(Writer& out, std::int64_t trackCount, std::uint64_t seed, const SampledPlaylists& sampled,
                  bool distinct, bool earlier) {
  // Supplies everything the two exports have in common. Its draws must not depend on `earlier`, or
  // the exports would drift apart from that point on.
  Random random(seed);
  // The earlier export's differences, drawn apart from the library's own.
  Random changes(seed ^ 0xEA21E5u);
  Random gone(seed ^ 0x6013u);
  const std::string mediaFolder = "/Users/listener/Music/iTunes/iTunes Media/";
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n"
         "\t<key>Major Version</key><integer>1</integer>\n"
         "\t<key>Minor Version</key><integer>1</integer>\n";
  out << "\t<key>Date</key><date>" << isoDate(kLastDate + random.between(0, 86400 * 365)) << "</date>\n";
  out << "\t<key>Application Version</key><string>12.9.5.5</string>\n"
         "\t<key>Features</key><integer>5</integer>\n"
         "\t<key>Show Content Ratings</key><true/>\n";
  // The folder holds no character that XML needs escaped, so percent encoding alone is enough
  // here.
  out << "\t<key>Music Folder</key><string>file://" << percentEncoded(mediaFolder) << "</string>\n";
  out << "\t<key>Library Persistent ID</key><string>" << persistentId(random) << "</string>\n";
  out << "\t<key>Tracks</key>\n\t<dict>\n";

  TrackWriter tracks(out, random, mediaFolder, distinct, earlier ? &changes : nullptr);
  TrackWriter removedTracks(out, gone, mediaFolder, distinct);
  Playlists lists;
  // Starts even and grows by 2 or 4, so the IDs ascend with gaps and `id + 1` is free for a track
  // that exists in the earlier export alone.
  std::int64_t id = 1000;
  std::int64_t written = 0;
  while (written < trackCount) {
    // In distinct mode an album yields one track, so `written + 1` is a new serial each time.
    // Otherwise 0 means no serial.
    const Album album = makeAlbum(random, distinct ? written + 1 : 0);
    // Both loops test the total as well, so the last album is cut short when the requested number
    // is reached.
    for (int disc = 1; disc <= album.discCount && written < trackCount; ++disc) {
      for (int number = 1; number <= album.trackCount && written < trackCount; ++number) {
        id += random.percent(10) ? 4 : 2;
        // The test of `earlier` comes first, so a normal run takes no draws from `changes`. The
        // track is still generated in full below, which uses up its share of `random`.
        out.mute(earlier && changes.percent(1));
        const TrackWriter::Written track = tracks.write(id, album, disc, number);
        // Must come before the next write: whether an extra track appears is independent of
        // whether this one was muted.
        out.mute(false);
        // Odd IDs: the library's own are even.
        if (earlier && changes.percent(1)) removedTracks.write(id + 1, album, disc, number);
        lists.all.push_back(id);
        (track.video ? lists.video : lists.audio).push_back(id);
        if (track.purchased) lists.purchased.push_back(id);
        // Muted tracks count as well, so the loop ends at the same track in both exports and makes
        // the same draws up to there.
        ++written;
      }
    }
  }
  out << "\t</dict>\n";
  if (sampled.count > 0)
    writeSampledPlaylists(out, random, lists, sampled.count, sampled.size);
  else
    writePlaylists(out, random, lists);
  out << "</dict>\n</plist>\n";
}

// `value` is meaningful only when this returns true.
bool parseNumber(const char* text, std::uint64_t& value) {
  // `strtoull` accepts leading spaces and signs and would turn "-1" into a huge number, so the
  // first character must be a digit. This rejects an empty argument too.
  if (*text < '0' || *text > '9') return false;
  // `strtoull` reports overflow through `errno` and does not clear it on success, so an old error
  // has to be removed first.
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  bool distinct = false, earlier = false;
  // Options come before the other arguments, in either order. Shifting `argv` drops each one, so
  // the positions below are the same with and without options.
  for (; argc > 1 && (std::strcmp(argv[1], "--distinct") == 0 || std::strcmp(argv[1], "--earlier") == 0);
       --argc, ++argv) {
    (std::strcmp(argv[1], "--distinct") == 0 ? distinct : earlier) = true;
  }
  std::uint64_t tracks = 0, seed = 0, playlists = 0, size = 0;
  const bool sampling = argc == 6;
  // `||` stops at the first problem, so `argv` is not read before the argument count has been
  // checked. 0 tracks are accepted and give a library with an empty Tracks dictionary.
  if ((argc != 4 && !sampling) || !parseNumber(argv[1], tracks) || !parseNumber(argv[2], seed) || tracks > 100000000 ||
      (sampling && (!parseNumber(argv[4], playlists) || !parseNumber(argv[5], size) || playlists == 0 ||
                    playlists > 100000 || size > 100000000))) {
    std::fprintf(stderr, "usage: make_library [--distinct] [--earlier] TRACKS SEED OUT.xml [PLAYLISTS SIZE]\n");
    return 2;
  }
  const SampledPlaylists sampled{static_cast<std::size_t>(playlists), static_cast<std::size_t>(size)};
  // Binary mode keeps "\n" as one byte on platforms that would otherwise translate it in text
  // files.
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_library: %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  Writer out(file);
  writeLibrary(out, static_cast<std::int64_t>(tracks), seed, sampled, distinct, earlier);
  // Writes what is still in the buffer. It must come before the checks below, since a small
  // library may reach the file for the first time here.
  out.flush();
  const bool failed = out.failed() || std::ferror(file) != 0;
  // Saved because `fclose` may change `errno` before the message is printed.
  const int error = errno;
  // `fclose` stands first so that the file is closed even after a failure. Its result matters,
  // because the C library may write its own last buffer here and find the disk full.
  if (std::fclose(file) != 0 || failed) {
    std::fprintf(stderr, "make_library: %s: %s\n", argv[3], std::strerror(failed ? error : errno));
    return 1;
  }
  return 0;
}
