// The template that -format writes each listed entry through.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plist/plist_json.h"
#include "plist/plist_value.h"
#include "query/query_key.h"

class EntryTemplate {
 public:
  // The template of `text`, or why it has none ("%{ without }"). %{KEY} is the
  // entry's value under KEY, %{path} the entry's path, %{stars} its "Rating"
  // in whole stars; %{KEY:-TEXT} is TEXT where %{KEY} would be nothing. %% is
  // a %, and \t, \n and \\ a tab, a line feed and a backslash; every other
  // character stands for itself.
  static std::variant<EntryTemplate, std::string> parse(std::string_view text);

  // Whether the template shows the entry's path, which costs a decoding.
  bool usesPath() const { return usesPath_; }
  // Whether it shows the playlists that hold a track, which the listing finds.
  bool usesPlaylists() const;
  // The keys of its %{KEY}, each once, but those with a default: a key no
  // entry has is most likely misspelt, unless something stands in for it.
  std::vector<KeyName> keysShown() const;

  // Writes `entry` as the template and a line feed say, %{path} as `path`.
  // %{media kind} is the track's media kinds; the keys a listing gives
  // (%{rules}, %{limit}) are what `listing` gives, where it gives them.
  void write(plist::TextSink& out, plist::Value entry, std::string_view path, const ListingValues* listing = nullptr);

 private:
  struct Piece {
    enum class Kind { Literal, Key, Path, Stars, MediaKind, Listing } kind;
    std::string text;                     // the literal, or the key
    std::optional<std::string> fallback;  // written where the key gives nothing
    ListingKey listingKey = ListingKey::Rules;
  };
  // Writes a piece's values joined by ", ", or its fallback where it has
  // none; false where the listing gives no such key.
  bool writeValues(plist::TextSink& out, const Piece& piece, plist::Value entry, const ListingValues* listing);
  void writeValue(plist::TextSink& out, plist::Value value);
  bool printsNothing(plist::Value value);

  std::vector<Piece> pieces_;
  bool usesPath_ = false;
  plist::JsonWriter json_{plist::JsonDialect::Plain};  // arrays and dictionaries
  std::string scalar_;                                 // reused: the text of one number, date or piece of data
  std::vector<std::string_view> values_;
};
