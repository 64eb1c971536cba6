// The writing of a selection of tracks through a sink, on several threads
// where the sink's lines of a track depend on that track alone.
#pragma once

#include "library/listing_sink.h"
#include "library/track_selection.h"

// Hands the selected tracks to `sink`, then the selection's note after the
// listing; false once a write failed.
bool writeSelected(const TrackRecords& tracks, const Selection& selection, ListingSink& sink);
