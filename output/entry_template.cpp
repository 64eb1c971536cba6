/*
 * Parses a format text once into a list of pieces and then writes that list for each entry,
 * followed by a newline. parse() returns either the template or a message saying what is wrong
 * with the text. Writing reuses the template's own buffers, so one template must not write from
 * two threads at once.
 */
#include "output/entry_template.h"

#include <algorithm>

#include "plist/plist_scalar_text.h"
#include "query/query_key.h"
#include "query/value_text.h"

std::variant<EntryTemplate, std::string> EntryTemplate::parse(std::string_view text) {
  EntryTemplate result;
  std::string literal;
  // Closes the literal gathered so far. Empty ones make no piece, and the clear() is needed
  // because a moved-from string has unspecified contents.
  auto endLiteral = [&] {
    if (literal.empty()) return;
    result.pieces_.push_back(Piece{Piece::Kind::Literal, std::move(literal), std::nullopt});
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // The last character gets '\0' as its follower, so a single % or backslash at the end is
    // copied as it stands.
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '%' && next == '{') {
      // The first } ends the piece, so a fallback text cannot contain one.
      std::size_t close = text.find('}', i + 2);
      if (close == std::string_view::npos) return std::string("%{ without }");
      std::string_view key = text.substr(i + 2, close - i - 2);
      // The text before the key has to be stored first to keep the pieces in their written order.
      endLiteral();
      // %{KEY:-TEXT}: the key ends at the first :-, and TEXT stands as written.
      std::optional<std::string> fallback;
      if (std::size_t dash = key.find(":-"); dash != std::string_view::npos) {
        // %{Genre:-none:-x} gives the key Genre and the fallback none:-x. %{Genre:-} gives an
        // empty fallback, which still counts as one in keysShown().
        fallback = std::string(key.substr(dash + 2));
        key = key.substr(0, dash);
      }
      Piece::Kind kind = key == "path" ? Piece::Kind::Path : key == "stars" ? Piece::Kind::Stars : Piece::Kind::Key;
      result.usesPath_ |= kind == Piece::Kind::Path;
      // Only a filler for the other kinds: the listing key is read for Listing pieces alone.
      ListingKey listingKey = ListingKey::Rules;
      if (key == "media kind") kind = Piece::Kind::MediaKind;
      for (auto [name, listed] :
           {std::pair{"rules", ListingKey::Rules}, std::pair{"limit", ListingKey::Limit},
            std::pair{"playlist", ListingKey::Playlist}, std::pair{"playlistid", ListingKey::PlaylistId}}) {
        // The comma puts both assignments under the if.
        if (key == name) kind = Piece::Kind::Listing, listingKey = listed;
      }
      result.pieces_.push_back(Piece{kind, std::string(key), std::move(fallback), listingKey});
      // Leaves i on the closing brace, which the loop then steps over: in %{path}x it goes from 0
      // to 6, and the next character read is the x at 7.
      i = close;
    } else if (c == '%' && next == '%') {
      // Skipping the second % keeps it from opening a key, so %%{path} prints %{path} literally.
      literal += '%';
      ++i;
    } else if (c == '\\' && (next == 't' || next == 'n' || next == '\\')) {
      // A backslash before another character matches no case here and is kept in the output.
      literal += next == 't' ? '\t' : next == 'n' ? '\n' : '\\';
      ++i;
    } else {
      literal += c;
    }
  }
  endLiteral();
  return result;
}

// Returns false, with nothing written, if the listing does not answer the key. True with no values
// writes the fallback, if there is one.
bool EntryTemplate::writeValues(plist::TextSink& out, const Piece& piece, plist::Value entry,
                                const ListingValues* listing) {
  values_.clear();
  if (piece.kind == Piece::Kind::MediaKind) {
    appendMediaKinds(entry, values_);
  } else if (listing == nullptr || !*listing || !(*listing)(piece.listingKey, values_)) {
    return false;
  }
  for (std::size_t i = 0; i < values_.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(values_[i]);
  }
  if (values_.empty() && piece.fallback) out.append(*piece.fallback);
  return true;
}

void EntryTemplate::write(plist::TextSink& out, plist::Value entry, std::string_view path,
                          const ListingValues* listing) {
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Piece::Kind::Literal:
        out.append(piece.text);
        break;
      case Piece::Kind::MediaKind:
      case Piece::Kind::Listing:
        // If the listing has no answer, the name is looked up as an ordinary key of the entry
        // instead.
        if (writeValues(out, piece, entry, listing)) break;
        [[fallthrough]];
      case Piece::Kind::Key: {
        plist::Value value = entry.objectForKey(piece.text);
        if (piece.fallback && printsNothing(value))
          out.append(*piece.fallback);
        else
          writeValue(out, value);
        break;
      }
      case Piece::Kind::Path:
        out.append(piece.fallback && path.empty() ? std::string_view(*piece.fallback) : path);
        break;
      case Piece::Kind::Stars:
        // A rating that gives no stars writes the fallback, or nothing at all.
        if (std::optional<std::int64_t> stars = starsOf(entry.objectForKey("Rating"))) {
          scalar_.clear();
          plist::appendInteger(scalar_, *stars, false);
          out.append(scalar_);
        } else if (piece.fallback) {
          out.append(*piece.fallback);
        }
        break;
    }
  }
  out.append('\n');
}

void EntryTemplate::writeValue(plist::TextSink& out, plist::Value value) { writeValueText(out, value, json_, scalar_); }

// Whether %{KEY} writes nothing of `value`: it is absent, an empty text or
// data, or a date without a text form.
bool EntryTemplate::printsNothing(plist::Value value) {
  if (value.is(plist::Kind::Text)) return value.text()->empty();
  if (value.is(plist::Kind::Data)) return value.data().empty();
  if (value.is(plist::Kind::Date)) {
    // scalar_ is only scratch space here; what counts is whether a text could be made.
    scalar_.clear();
    return !plist::appendDate(scalar_, value.date());
  }
  return value.isNothing();
}

bool EntryTemplate::usesPlaylists() const {
  return std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& piece) {
    return piece.kind == Piece::Kind::Listing &&
           (piece.listingKey == ListingKey::Playlist || piece.listingKey == ListingKey::PlaylistId);
  });
}

std::vector<KeyName> EntryTemplate::keysShown() const {
  std::vector<KeyName> keys;
  for (const Piece& piece : pieces_) {
    // Keys with a fallback are left out, as the template already provides for their absence.
    if (piece.kind != Piece::Kind::Key || piece.text.empty() || piece.fallback) continue;
    KeyName key = KeyName::quoted(piece.text);
    // Keeps each key once, in the order of first use.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
  return keys;
}
