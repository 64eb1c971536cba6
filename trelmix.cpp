// trelmix: lists the tracks of a music library that pass the filters on the
// command line, or its playlists.
#include "trelmix.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "QXiTunesLibrary.h"
#include "output/listing_forms.h"
#include "platform/text_conversions.h"

namespace {

constexpr int kStatusFailure = 1;
constexpr int kStatusMisuse = 2;

constexpr char kMissingLibraryHint[] =
    "trelmix: iTunes writes this file while \"Share iTunes Library XML with other applications\" is on"
    " (Preferences > Advanced), and File > Library > Export Library... writes one: save it at the path above\n";

void printUsage(const char* programName) {
  static constexpr char kOptionLines[] =
      "          --list   [-name search] [-genre search]\n"
      "                   [-artist search] [-tid trackid]\n"
      "                   [-purchased y|n]\n";
  std::fprintf(stderr, "Usage: %s\n", programName);
  std::fwrite(kOptionLines, 1, sizeof kOptionLines - 1, stderr);
}

const OptionValue* find(const OptionDictionary& options, std::string_view key) {
  auto it = options.find(key);
  return it == options.end() ? nullptr : &it->second;
}

std::int32_t intValue(const OptionValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return plist::textIntValue(*text);
  return std::get<std::int32_t>(value);
}

// A command runs when its word's integer value is exactly 1.
bool requested(const OptionDictionary& options, std::string_view command) {
  const OptionValue* value = find(options, command);
  return value != nullptr && intValue(*value) == 1;
}

enum class Command { List, Playlists };

// The options that take a value, with the words that name it in a message:
// "-name needs a pattern", "--name takes no value; write -name PATTERN".
// The track filters are read, and so checked, by the listing of tracks only.
struct ValueOption {
  const char* word;
  const char* noun;
  const char* placeholder;
  bool trackFilter = false;
};
constexpr ValueOption kValueOptions[] = {
    {"name", "pattern", "PATTERN", true},
    {"genre", "pattern", "PATTERN", true},
    {"artist", "pattern", "PATTERN", true},
    {"album", "pattern", "PATTERN", true},
    {"playlist", "pattern", "PATTERN"},
    {"library", "file", "FILE"},
    {"format", "template", "TEMPLATE"},
    {"pathfrom", "prefix", "PREFIX"},
    {"pathto", "prefix", "PREFIX"},
};

// Says which option of kValueOptions that `command` reads, the first in its
// order, was given as a flag, and whether any was.
bool reportedOptionWithoutValue(const OptionDictionary& options, Command command) {
  for (const ValueOption& option : kValueOptions) {
    if (option.trackFilter && command != Command::List) continue;
    const OptionValue* value = find(options, option.word);
    if (value == nullptr || std::holds_alternative<std::string>(*value)) continue;
    if (options.doubleDashFlags.contains(option.word)) {
      std::fprintf(stderr, "trelmix: --%s takes no value; write -%s %s\n", option.word, option.word,
                   option.placeholder);
    } else {
      std::fprintf(stderr, "trelmix: -%s needs a %s\n", option.word, option.noun);
    }
    return true;
  }
  return false;
}

// Only after reportedOptionWithoutValue(): the texts it checks are texts.
QXiTunesListingParameters listingParameters(const OptionDictionary& options, Command command) {
  QXiTunesListingParameters params;
  if (const OptionValue* playlist = find(options, "playlist")) params.playlist = std::get<std::string>(*playlist);
  if (const OptionValue* library = find(options, "library")) params.library = std::get<std::string>(*library);
  if (command != Command::List) return params;
  if (const OptionValue* name = find(options, "name")) params.name = std::get<std::string>(*name);
  if (const OptionValue* genre = find(options, "genre")) params.genre = std::get<std::string>(*genre);
  if (const OptionValue* artist = find(options, "artist")) params.artist = std::get<std::string>(*artist);
  if (const OptionValue* album = find(options, "album")) params.album = std::get<std::string>(*album);
  if (const OptionValue* purchased = find(options, "purchased")) {
    const auto* text = std::get_if<std::string>(purchased);
    params.purchased = text != nullptr && *text == "y" ? 1 : 0;
  }
  if (const OptionValue* tid = find(options, "tid")) params.tid = intValue(*tid);
  return params;
}

const std::string* textOption(const OptionDictionary& options, std::string_view key) {
  const OptionValue* value = find(options, key);
  return value != nullptr ? std::get_if<std::string>(value) : nullptr;
}

// The form of the listing: null for the default lines, or nothing when the
// output options contradict each other, which is then said. The options given
// without a value have been refused before.
std::optional<std::unique_ptr<QXiTunesListingForm>> listingForm(const OptionDictionary& options, Command command,
                                                                 StandardOutput& out) {
  const std::string* format = textOption(options, "format");
  bool json = options.contains("json");
  bool m3u = options.contains("m3u");
  if ((format != nullptr) + json + m3u > 1) {
    std::fputs("trelmix: -format, --json and --m3u cannot be combined\n", stderr);
    return std::nullopt;
  }
  const std::string* pathFrom = textOption(options, "pathfrom");
  const std::string* pathTo = textOption(options, "pathto");
  if ((pathFrom == nullptr) != (pathTo == nullptr)) {
    std::fputs("trelmix: -pathfrom and -pathto go together\n", stderr);
    return std::nullopt;
  }
  if (m3u && command != Command::List) {
    std::fputs("trelmix: --m3u lists tracks only\n", stderr);
    return std::nullopt;
  }
  PathRewrite rewrite = pathFrom != nullptr ? PathRewrite(*pathFrom, *pathTo) : PathRewrite();
  if (format != nullptr) {
    auto parsed = EntryTemplate::parse(*format);
    if (auto* error = std::get_if<std::string>(&parsed)) {
      std::fprintf(stderr, "trelmix: -format: %s\n", error->c_str());
      return std::nullopt;
    }
    return std::make_unique<TemplateListing>(out, std::move(std::get<EntryTemplate>(parsed)), std::move(rewrite));
  }
  if (json) return std::make_unique<JsonListing>(out);
  if (m3u) return std::make_unique<M3uListing>(out, std::move(rewrite));
  return nullptr;
}

int runCommand(const OptionDictionary& options, Command command) {
  if (reportedOptionWithoutValue(options, command)) return kStatusMisuse;
  StandardOutput out;
  std::optional<std::unique_ptr<QXiTunesListingForm>> form = listingForm(options, command, out);
  if (!form) return kStatusMisuse;
  const bool list = command == Command::List;
  // The other forms are read by programs, which a header would only disturb.
  if (*form == nullptr) {
    out.append(list ? "Listing contents..." : "Listing playlists...");
    out.line();
    *form = std::make_unique<QXiTunesListingForm>(out);
  }
  const QXiTunesListingParameters params = listingParameters(options, command);
  std::optional<QXiTunesLoadFailure> failure = list ? QXiTunesLibrary::listContentsWithParameters(params, **form)
                                                    : QXiTunesLibrary::listPlaylistsWithParameters(params, **form);
  // Flushed first, so the header comes before the diagnostic where both
  // streams share one file.
  bool written = out.finish();
  if (failure) {
    std::fprintf(stderr, "trelmix: %s: %s\n", failure->file.c_str(), failure->reason.c_str());
    // The file is missing from its default place on a first run: iTunes
    // writes it only when asked to.
    if (failure->systemError == ENOENT && !params.library) std::fputs(kMissingLibraryHint, stderr);
    return kStatusFailure;
  }
  return written ? 0 : kStatusFailure;
}

}  // namespace

std::optional<OptionDictionary> processCommandArguments(int argc, char** argv) {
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

int main(int argc, char** argv) {
  std::optional<OptionDictionary> options = processCommandArguments(argc, argv);
  if (!options || options->contains("help")) {
    printUsage(argc > 0 && argv[0] != nullptr ? argv[0] : "trelmix");
    return 0;
  }
  if (options->contains("version")) {
    StandardOutput out;
    out.append("trelmix " TRELMIX_VERSION);
    out.line();
    return out.finish() ? 0 : kStatusFailure;
  }
  const bool list = requested(*options, "list");
  const bool playlists = requested(*options, "playlists");
  if (list && playlists) {
    std::fputs("trelmix: --list and --playlists cannot be combined\n", stderr);
    return kStatusMisuse;
  }
  if (list) return runCommand(*options, Command::List);
  if (playlists) return runCommand(*options, Command::Playlists);
  return 0;
}
