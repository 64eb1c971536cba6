#include "output/statistics_forms.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/terminal_columns.h"
#include "analysis/total_text.h"
#include "platform/ordered_batches.h"
#include "platform/parallel_slices.h"

namespace {

// Appends `value` in the text form that `form` gives it.
void writeFigure(plist::TextSink& out, void (*form)(std::string&, WideCount), WideCount value) {
  std::string text;
  form(text, value);
  out.append(text);
}

// `"key":count` members, separated by commas.
void writeJsonCounts(plist::TextSink& out, std::initializer_list<std::pair<const char*, WideCount>> counts) {
  const char* separator = "";
  for (const auto& [key, value] : counts) {
    out.append(separator);
    separator = ",";
    plist::appendJsonString(out, key);
    out.append(':');
    writeFigure(out, appendWideCount, value);
  }
}

}  // namespace

void writeStatisticsLines(plist::TextSink& out, const TrackStatistics& statistics) {
  const TrackTotals& totals = statistics.totals();
  auto line = [&out](const char* label, void (*form)(std::string&, WideCount), WideCount value) {
    out.append(label);
    writeFigure(out, form, value);
    out.append('\n');
  };
  line("Tracks: ", appendWideCount, totals.tracks);
  line("Total time: ", appendDuration, totals.time);
  line("Total size: ", appendByteSize, totals.size);
  line("Artists: ", appendWideCount, statistics.artists());
  line("Albums: ", appendWideCount, statistics.albums());
  line("Genres: ", appendWideCount, statistics.genres());
  line("Plays: ", appendWideCount, totals.plays);
}

void writeStatisticsJson(plist::TextSink& out, const TrackStatistics& statistics) {
  const TrackTotals& totals = statistics.totals();
  out.append('{');
  writeJsonCounts(out, {{"Tracks", totals.tracks},
                        {"Total Time", totals.time},
                        {"Size", totals.size},
                        {"Artists", statistics.artists()},
                        {"Albums", statistics.albums()},
                        {"Genres", statistics.genres()},
                        {"Play Count", totals.plays}});
  out.append("}\n");
}

namespace {

constexpr std::string_view kBarBlock = "\u2588";
constexpr WideCount kBarLength = 30;

// The texts of a row's cells, the keys' then the figures', and their
// terminal columns: the keys' are views of the table's, the figures' made
// into strings each row reuses, ASCII a column a byte. Made a row at a
// time, once for the widths and once to be written, rather than held for a
// table of many thousand groups.
class RowCells {
 public:
  void of(const GroupStatistics& statistics, const GroupStatistics::Row& row) {
    texts_.clear();
    columns_.clear();
    for (std::size_t k = 0; k < statistics.keys().size(); ++k) {
      std::optional<std::string_view> cell = statistics.cell(row, k);
      texts_.push_back(cell.value_or(kNone));
      columns_.push_back(cell ? statistics.columns(row, k) : kNone.size());
    }
    for (std::string& figure : figures_) figure.clear();
    appendWideCount(figures_[0], row.totals.tracks);
    appendDuration(figures_[1], row.totals.time);
    appendByteSize(figures_[2], row.totals.size);
    appendWideCount(figures_[3], row.totals.plays);
    for (const std::string& figure : figures_) {
      texts_.push_back(figure);
      columns_.push_back(figure.size());
    }
  }
  // The header's: the keys' names, then the figures'.
  void ofHeader(const GroupStatistics& statistics) {
    texts_.clear();
    columns_.clear();
    for (const KeyName& key : statistics.keys()) {
      texts_.push_back(key.text);
      columns_.push_back(terminalColumns(key.text));
    }
    for (std::string_view figure : {"Tracks", "Time", "Size", "Plays"}) {
      texts_.push_back(figure);
      columns_.push_back(figure.size());
    }
  }
  // Widens `widths` to hold the cells.
  void widen(std::vector<std::size_t>& widths) const {
    for (std::size_t column = 0; column < columns_.size(); ++column) {
      widths[column] = std::max(widths[column], columns_[column]);
    }
  }
  // Key columns padded on the right, figures on the left: no line ends in
  // a space, as the last cell is a figure or the bar.
  void append(std::string& line, const std::vector<std::size_t>& widths, std::size_t keyColumns) const {
    for (std::size_t column = 0; column < texts_.size(); ++column) {
      if (column > 0) line += "  ";
      const std::size_t padding = widths[column] - columns_[column];
      if (column >= keyColumns) line.append(padding, ' ');
      line += texts_[column];
      if (column < keyColumns) line.append(padding, ' ');
    }
  }

 private:
  static constexpr std::string_view kNone = "(none)";
  std::array<std::string, 4> figures_;
  std::vector<std::string_view> texts_;
  std::vector<std::size_t> columns_;
};

}  // namespace

void writeGroupTable(plist::TextSink& out, const GroupStatistics& statistics) {
  const std::size_t keyColumns = statistics.keys().size();
  const std::size_t rows = statistics.rowCount();
  RowCells header;
  header.ofHeader(statistics);
  // The widths of a table of a group per track are found on the threads, a
  // slice of the rows each, and its rows made there in batches.
  const unsigned slices = workSlices(rows);
  std::vector<std::vector<std::size_t>> sliceWidths(slices, std::vector<std::size_t>(keyColumns + 4, 0));
  forEachSlice(rows, slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    RowCells cells;
    for (std::size_t row = first; row < last; ++row) {
      cells.of(statistics, statistics.row(row));
      cells.widen(sliceWidths[slice]);
    }
  });
  std::vector<std::size_t> widths(keyColumns + 4, 0);
  header.widen(widths);
  for (const std::vector<std::size_t>& of : sliceWidths) {
    for (std::size_t column = 0; column < widths.size(); ++column)
      widths[column] = std::max(widths[column], of[column]);
  }
  std::string line;
  header.append(line, widths, keyColumns);
  line += '\n';
  out.append(line);
  // The first row is the largest group.
  const WideCount largest = rows == 0 ? 1 : statistics.row(0).totals.tracks;
  auto appendRows = [&](std::size_t first, std::size_t last, std::string& lines) {
    lines.clear();
    RowCells cells;
    for (std::size_t row = first; row < last; ++row) {
      const GroupStatistics::Row made = statistics.row(row);
      cells.of(statistics, made);
      cells.append(lines, widths, keyColumns);
      // 30 × tracks / largest, halves up, in integers; never less than one.
      WideCount length = std::max<WideCount>(1, (2 * kBarLength * made.totals.tracks + largest) / (2 * largest));
      lines += "  ";
      for (WideCount i = 0; i < length; ++i) lines += kBarBlock;
      lines += '\n';
    }
    return lines.size();
  };
  if (const unsigned threads = listingThreads(rows); threads != 0) {
    forEachBatchInOrder<std::string>(rows, threads, kListingBytesPerBatch, appendRows,
                                     [&out](const std::string& lines) {
                                       out.append(lines);
                                       return true;
                                     });
  } else {
    for (std::size_t row = 0; row < rows; ++row) {
      appendRows(row, row + 1, line);
      out.append(line);
    }
  }
}

void writeGroupJsonLines(plist::TextSink& out, const GroupStatistics& statistics) {
  for (std::size_t i = 0; i < statistics.rowCount(); ++i) {
    const GroupStatistics::Row row = statistics.row(i);
    out.append('{');
    for (std::size_t k = 0; k < statistics.keys().size(); ++k) {
      plist::appendJsonString(out, statistics.keys()[k].text);
      out.append(':');
      out.append(statistics.cell(row, k).value_or("null"));
      out.append(',');
    }
    writeJsonCounts(out, {{"Tracks", row.totals.tracks},
                          {"Total Time", row.totals.time},
                          {"Size", row.totals.size},
                          {"Play Count", row.totals.plays}});
    out.append("}\n");
  }
}
