/*
 * Works out which of a run's choices had no effect and words that as notes. unusedChoiceNotes()
 * puts the query's own notes first, then those on the playlist options, then at most one hint
 * about tracks without a file. An empty result means there is nothing to say.
 */
#include "library/unused_choices.h"

#include "analysis/library_summary.h"
#include "library/playlist_choice.h"

std::vector<std::string> playlistChoiceNotes(PlaylistPaths& paths, const QXiTunesListingParameters& params) {
  if (!params.playlist && !params.playlistId) return {};
  // Each option alone, to tell which of them chose nothing.
  QXiTunesListingParameters byPattern = params, byId = params;
  byPattern.playlistId.reset();
  byId.playlist.reset();
  bool patternChose = false, idChose = false;
  for (std::size_t i = 0; i < paths.entries().count(); ++i) {
    // One playlist that passes the options together settles it. If the loop ends with both flags
    // set, different playlists set them, say the pattern entry 2 and the ID entry 5, and the last
    // note below applies.
    if (playlistChosen(paths, i, params)) return {};
    patternChose = patternChose || (params.playlist && playlistChosen(paths, i, byPattern));
    idChose = idChose || (params.playlistId && playlistChosen(paths, i, byId));
  }
  std::vector<std::string> notes;
  if (params.playlist && !patternChose) notes.emplace_back("-playlist matched no playlist");
  if (params.playlistId && !idChose) notes.emplace_back("-playlistid matched no playlist");
  if (notes.empty()) notes.emplace_back("no playlist passed -playlist and -playlistid");
  return notes;
}

std::optional<std::string> noFileHint(const QXiTunesListingParameters& params, const plist::Document& document,
                                      bool nothingListed, std::size_t filed) {
  if (params.allTracks) return std::nullopt;
  const plist::Value tracks = document.root().objectForKey("Tracks");
  if (!tracks.is(plist::Kind::Dictionary)) return std::nullopt;
  // Those known to have a file bound the rest: where they are most of the
  // library, no walk of every entry is needed to say nothing.
  if (!nothingListed && filed <= tracks.count() && (tracks.count() - filed) * 2 < tracks.count()) return std::nullopt;
  // Of 100 tracks with 60 filed, at most 40 lack a file, which is under half, so the test above
  // returns before this walk; with 50 filed it goes on. The `filed <= count` check there keeps the
  // unsigned subtraction from wrapping.
  const std::size_t without = tracksWithoutFile(document, tracks);
  // The same half, now with the exact number: 50 of 100 gives the hint and 49 does not, unless
  // nothing was listed.
  if (without == 0 || (!nothingListed && without * 2 < tracks.count())) return std::nullopt;
  return std::to_string(without) + " of the library's " + std::to_string(tracks.count()) +
         " tracks have no file on this computer; --all lists them too";
}

std::vector<std::string> unusedChoiceNotes(const QXiTunesListingParameters& params,
                                           const ListingQuery::InDocument& query, const plist::Document& document,
                                           bool nothingListed, std::size_t filed) {
  PlaylistPaths paths(document.root().objectForKey("Playlists"));
  std::vector<std::string> notes = query.kindNotes();
  for (std::string& note : playlistChoiceNotes(paths, params)) notes.push_back(std::move(note));
  if (std::optional<std::string> hint = noFileHint(params, document, nothingListed, filed))
    notes.push_back(std::move(*hint));
  return notes;
}
