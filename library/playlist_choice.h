// Which playlists a listing reads: those the playlist pattern and the
// playlist ID choose.
#pragma once

#include <cstddef>
#include <vector>

#include "library/listing_parameters.h"
#include "library/playlist_resolution.h"

// Whether playlist `index` is chosen by the playlist pattern ("*" without
// one) and by the playlist ID, when there is one. Its name is matched, or its
// path when the pattern holds a slash; entries that are no dictionary are no
// playlists here.
bool playlistChosen(PlaylistPaths& paths, std::size_t index, const QXiTunesListingParameters& params);

// The playlists that are given a file each, by index: those chosen, without
// a pattern or ID every one but the master playlist and the player's own;
// folders never.
std::vector<std::size_t> playlistsOfFiles(PlaylistPaths& paths, const QXiTunesListingParameters& params);

// By index, whether a playlist is one of `chosen` (every one when null) or a
// folder one of them sits in: the playlists a selection dropped are not
// matched again.
std::vector<bool> playlistsWithTheirFolders(PlaylistPaths& paths, const std::vector<std::size_t>* chosen);
