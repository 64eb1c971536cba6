#include "output/statistics_forms.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <utf8proc.h>

#include "analysis/total_text.h"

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

// The terminal columns of `text`: a wide character 2, a combining mark 0; a
// byte that is not UTF-8 stands for one column.
std::size_t columnsOf(std::string_view text) {
  // Printable ASCII is a column a character, and most cells are: their
  // widths are found twice for each row.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 0x7f; })) return text.size();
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

void writeSpaces(plist::TextSink& out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out.append(' ');
}

constexpr std::string_view kBarBlock = "\u2588";
constexpr WideCount kBarLength = 30;

// The texts of a row's cells, the keys' then the figures', into `cells`:
// made a row at a time, once for the widths and once to be written, rather
// than held for a table of many thousand groups.
void rowCells(std::vector<std::string>& cells, const GroupStatistics& statistics, const GroupStatistics::Row& row) {
  cells.clear();
  for (std::size_t k = 0; k < statistics.keys().size(); ++k) {
    cells.emplace_back(statistics.cell(row, k).value_or("(none)"));
  }
  appendWideCount(cells.emplace_back(), row.totals.tracks);
  appendDuration(cells.emplace_back(), row.totals.time);
  appendByteSize(cells.emplace_back(), row.totals.size);
  appendWideCount(cells.emplace_back(), row.totals.plays);
}

}  // namespace

void writeGroupTable(plist::TextSink& out, const GroupStatistics& statistics) {
  const std::size_t keyColumns = statistics.keys().size();
  std::vector<std::string> header;
  for (const KeyName& key : statistics.keys()) header.push_back(key.text);
  for (const char* figure : {"Tracks", "Time", "Size", "Plays"}) header.emplace_back(figure);
  std::vector<std::size_t> widths(header.size(), 0);
  auto widen = [&widths](const std::vector<std::string>& cells) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      widths[column] = std::max(widths[column], columnsOf(cells[column]));
    }
  };
  widen(header);
  std::vector<std::string> cells;
  for (const GroupStatistics::Row& row : statistics.rows()) {
    rowCells(cells, statistics, row);
    widen(cells);
  }
  // Key columns padded on the right, figures on the left: no line ends in a
  // space, as the last cell is a figure or the bar.
  auto writeCells = [&](const std::vector<std::string>& line) {
    for (std::size_t column = 0; column < line.size(); ++column) {
      if (column > 0) out.append("  ");
      std::size_t padding = widths[column] - columnsOf(line[column]);
      if (column >= keyColumns) writeSpaces(out, padding);
      out.append(line[column]);
      if (column < keyColumns) writeSpaces(out, padding);
    }
  };
  writeCells(header);
  out.append('\n');
  // The first row is the largest group.
  const WideCount largest = statistics.rows().empty() ? 1 : statistics.rows().front().totals.tracks;
  for (const GroupStatistics::Row& row : statistics.rows()) {
    rowCells(cells, statistics, row);
    writeCells(cells);
    // 30 × tracks / largest, halves up, in integers; never less than one.
    WideCount length = std::max<WideCount>(1, (2 * kBarLength * row.totals.tracks + largest) / (2 * largest));
    out.append("  ");
    for (WideCount i = 0; i < length; ++i) out.append(kBarBlock);
    out.append('\n');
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
