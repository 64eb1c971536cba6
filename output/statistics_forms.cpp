#include "output/statistics_forms.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <utf8proc.h>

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

// Whether every byte of `text` is printable ASCII, 8 bytes at a time: a
// byte below 0x20 borrows, one from 0x7f up carries or has its top bit, and
// what a borrow or carry spills into the next bytes is only ever a "no".
bool isPrintableAscii(std::string_view text) {
  constexpr std::uint64_t kSpaces = 0x2020202020202020, kOnes = 0x0101010101010101, kTops = 0x8080808080808080;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (((word - kSpaces) | (word + kOnes) | word) & kTops) return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                     [](char c) { return c >= ' ' && c < 0x7f; });
}

// The terminal columns of `text`: a wide character 2, a combining mark 0; a
// byte that is not UTF-8 stands for one column.
std::size_t columnsOf(std::string_view text) {
  // Printable ASCII is a column a character, and most cells are: their
  // widths are found twice for each row.
  if (isPrintableAscii(text)) return text.size();
  std::size_t columns = 0;
  auto bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  auto left = static_cast<utf8proc_ssize_t>(text.size());
  while (left > 0) {
    utf8proc_int32_t codepoint = 0;
    utf8proc_ssize_t length = utf8proc_iterate(bytes, left, &codepoint);
    if (length <= 0) {
      ++columns;
      length = 1;
    } else {
      columns += static_cast<std::size_t>(std::max(0, utf8proc_charwidth(codepoint)));
    }
    bytes += length;
    left -= length;
  }
  return columns;
}

// The columns of a row's cell: the figures, digits and units, are ASCII.
std::size_t columnsOf(std::string_view cell, std::size_t column, std::size_t keyColumns) {
  return column < keyColumns ? columnsOf(cell) : cell.size();
}

constexpr std::string_view kBarBlock = "\u2588";
constexpr WideCount kBarLength = 30;

// The texts of a row's cells, the keys' then the figures': the keys' are
// views of the table's, the figures' made into strings each row reuses.
// Made a row at a time, once for the widths and once to be written, rather
// than held for a table of many thousand groups.
class RowCells {
 public:
  const std::vector<std::string_view>& of(const GroupStatistics& statistics, const GroupStatistics::Row& row) {
    cells_.clear();
    for (std::size_t k = 0; k < statistics.keys().size(); ++k) {
      cells_.push_back(statistics.cell(row, k).value_or("(none)"));
    }
    for (std::string& figure : figures_) figure.clear();
    appendWideCount(figures_[0], row.totals.tracks);
    appendDuration(figures_[1], row.totals.time);
    appendByteSize(figures_[2], row.totals.size);
    appendWideCount(figures_[3], row.totals.plays);
    for (const std::string& figure : figures_) cells_.push_back(figure);
    return cells_;
  }

 private:
  std::array<std::string, 4> figures_;
  std::vector<std::string_view> cells_;
};

// Key columns padded on the right, figures on the left: no line ends in a
// space, as the last cell is a figure or the bar.
void appendCells(std::string& line, const std::vector<std::string_view>& cells, const std::vector<std::size_t>& widths,
                 std::size_t keyColumns) {
  for (std::size_t column = 0; column < cells.size(); ++column) {
    if (column > 0) line += "  ";
    const std::size_t padding = widths[column] - columnsOf(cells[column], column, keyColumns);
    if (column >= keyColumns) line.append(padding, ' ');
    line += cells[column];
    if (column < keyColumns) line.append(padding, ' ');
  }
}

}  // namespace

void writeGroupTable(plist::TextSink& out, const GroupStatistics& statistics) {
  const std::size_t keyColumns = statistics.keys().size();
  const std::vector<GroupStatistics::Row>& rows = statistics.rows();
  std::vector<std::string_view> header;
  for (const KeyName& key : statistics.keys()) header.push_back(key.text);
  for (const char* figure : {"Tracks", "Time", "Size", "Plays"}) header.emplace_back(figure);
  // The widths of a table of a group per track are found on the threads, a
  // slice of the rows each, and its rows made there in batches.
  auto widen = [keyColumns](std::vector<std::size_t>& widths, const std::vector<std::string_view>& cells) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      widths[column] = std::max(widths[column], columnsOf(cells[column], column, keyColumns));
    }
  };
  const unsigned slices = workSlices(rows.size());
  std::vector<std::vector<std::size_t>> sliceWidths(slices, std::vector<std::size_t>(header.size(), 0));
  forEachSlice(rows.size(), slices, [&](unsigned slice, std::size_t first, std::size_t last) {
    RowCells cells;
    for (std::size_t row = first; row < last; ++row) widen(sliceWidths[slice], cells.of(statistics, rows[row]));
  });
  std::vector<std::size_t> widths(header.size(), 0);
  widen(widths, header);
  for (const std::vector<std::size_t>& of : sliceWidths) {
    for (std::size_t column = 0; column < widths.size(); ++column)
      widths[column] = std::max(widths[column], of[column]);
  }
  std::string line;
  appendCells(line, header, widths, keyColumns);
  line += '\n';
  out.append(line);
  // The first row is the largest group.
  const WideCount largest = rows.empty() ? 1 : rows.front().totals.tracks;
  auto appendRows = [&](std::size_t first, std::size_t last, std::string& lines) {
    lines.clear();
    RowCells cells;
    for (std::size_t row = first; row < last; ++row) {
      appendCells(lines, cells.of(statistics, rows[row]), widths, keyColumns);
      // 30 × tracks / largest, halves up, in integers; never less than one.
      WideCount length = std::max<WideCount>(1, (2 * kBarLength * rows[row].totals.tracks + largest) / (2 * largest));
      lines += "  ";
      for (WideCount i = 0; i < length; ++i) lines += kBarBlock;
      lines += '\n';
    }
    return lines.size();
  };
  if (const unsigned threads = listingThreads(rows.size()); threads != 0) {
    forEachBatchInOrder<std::string>(rows.size(), threads, kListingBytesPerBatch, appendRows,
                                     [&out](const std::string& lines) {
                                       out.append(lines);
                                       return true;
                                     });
  } else {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      appendRows(row, row + 1, line);
      out.append(line);
    }
  }
}

void writeGroupJsonLines(plist::TextSink& out, const GroupStatistics& statistics) {
  for (const GroupStatistics::Row& row : statistics.rows()) {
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
