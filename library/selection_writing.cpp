#include "library/selection_writing.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/ordered_batches.h"

bool writeSelected(const TrackRecords& tracks, const Selection& selection, ListingSink& sink) {
  const std::size_t count = selection.everyTrack ? tracks.size() : selection.places.size();
  auto track = [&](std::size_t i) -> const QXiTunesTrack& {
    return *tracks[selection.everyTrack ? i : selection.places[i]];
  };
  // The tracks' values are fetched ahead of their writing. A selection's
  // tracks (a sorted listing's) lie anywhere in memory: each is fetched in
  // steps. A listing of all the tracks in hand fetches each in one step:
  // the steps cost its lines more than they spared.
  auto fetch = [&](std::size_t i, std::size_t end) {
    if (!selection.everyTrack) {
      fetchAhead(i, end, [&](std::size_t ahead, unsigned step) { fetchTrack(tracks, selection.places[ahead], step); });
    } else if (i + 8 < end) {
      track(i + 8).prefetch();
      track(i + 8).prefetchEntries();
    }
  };
  // Out of the document's order each line waits on memory, and batches pay
  // even for lines that one thread makes faster in order than it hands on.
  const bool scattered = !selection.everyTrack && !std::is_sorted(selection.places.begin(), selection.places.end());
  auto batchWriter = [&] { return scattered ? sink.scatteredBatchWriter() : sink.batchWriter(); };
  if (const unsigned threads = listingThreads(count); threads != 0 && batchWriter()) {
    forEachBatchInOrder<std::string>(
        count, threads, kListingBytesPerBatch,
        [&](std::size_t first, std::size_t last, std::string& lines) {
          lines.clear();
          plist::StringSink batch(lines);
          std::unique_ptr<TrackLineWriter> writer = batchWriter();
          for (std::size_t i = first; i < last; ++i) {
            if (scattered) fetch(i, last);
            writer->write(batch, track(i));
          }
          batch.drain();
          return lines.size();
        },
        [&](const std::string& lines) {
          sink.writeBatch(lines);
          return sink.writesSucceeded();
        });
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      if (!sink.writesSucceeded()) return false;
      fetch(i, count);
      sink.writeTrack(track(i));
    }
  }
  // After the listing, and before what the sink says at its end.
  if (selection.noteAfterListing && sink.writesSucceeded()) sink.note(*selection.noteAfterListing);
  return sink.writesSucceeded();
}
