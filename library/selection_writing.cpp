#include "library/selection_writing.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/ordered_batches.h"

bool writeSelected(const TrackRecords& tracks, const Selection& selection, ListingSink& sink) {
  const std::size_t count = selection.everyTrack ? tracks.size() : selection.places.size();
  auto record = [&](std::size_t i) -> const std::shared_ptr<QXiTunesTrack>& {
    return tracks[selection.everyTrack ? i : selection.places[i]];
  };
  auto track = [&](std::size_t i) -> const QXiTunesTrack& { return *record(i); };
  // The tracks' values are fetched ahead of their writing. A selection's
  // tracks (a sorted listing's) lie anywhere in memory: each is fetched in
  // steps (the record's pointer, the record, its texts and entry, the
  // entry's values), each step reading only what the one before fetched.
  // A listing of all the tracks in hand fetches each in one step: the steps
  // cost its lines more than they spared.
  auto fetchAhead = [&](std::size_t i, std::size_t end) {
    if (selection.everyTrack) {
      if (i + 8 < end) {
        track(i + 8).prefetch();
        track(i + 8).prefetchEntries();
      }
      return;
    }
    if (i + 24 < end) __builtin_prefetch(&record(i + 24));
    if (i + 16 < end) __builtin_prefetch(record(i + 16).get());
    if (i + 8 < end) track(i + 8).prefetch();
    if (i + 4 < end) track(i + 4).prefetchEntries();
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
            if (scattered) fetchAhead(i, last);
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
      fetchAhead(i, count);
      sink.writeTrack(track(i));
    }
  }
  // After the listing, and before what the sink says at its end.
  if (selection.noteAfterListing && sink.writesSucceeded()) sink.note(*selection.noteAfterListing);
  return sink.writesSucceeded();
}
