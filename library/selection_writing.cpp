#include "library/selection_writing.h"

#include <memory>
#include <string>

#include "platform/ordered_batches.h"

bool writeSelected(const TrackRecords& tracks, const Selection& selection, ListingSink& sink) {
  const std::size_t count = selection.everyTrack ? tracks.size() : selection.places.size();
  auto track = [&](std::size_t i) -> const QXiTunesTrack& {
    return *tracks[selection.everyTrack ? i : selection.places[i]];
  };
  if (const unsigned threads = listingThreads(count); threads != 0 && sink.batchWriter()) {
    forEachBatchInOrder<std::string>(
        count, threads, kListingBytesPerBatch,
        [&](std::size_t first, std::size_t last, std::string& lines) {
          lines.clear();
          plist::StringSink batch(lines);
          std::unique_ptr<TrackLineWriter> writer = sink.batchWriter();
          for (std::size_t i = first; i < last; ++i) writer->write(batch, track(i));
          batch.drain();
          return lines.size();
        },
        [&](const std::string& lines) {
          sink.writeBatch(lines);
          return sink.writesSucceeded();
        });
  } else {
    // A playlist's tracks lie anywhere in the document: their values are
    // fetched eight tracks ahead.
    for (std::size_t i = 0; i < count; ++i) {
      if (!sink.writesSucceeded()) return false;
      if (i + 8 < count) track(i + 8).prefetch();
      sink.writeTrack(track(i));
    }
  }
  // After the listing, and before what the sink says at its end.
  if (selection.noteAfterListing && sink.writesSucceeded()) sink.note(*selection.noteAfterListing);
  return sink.writesSucceeded();
}
