#include "output/statistics_forms.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <string_view>
#include <vector>

#include <utf8proc.h>

#include "platform/plist_json.h"
#include "total_text.h"

void appendStatisticsLines(std::string& out, const TrackStatistics& statistics) {
  const TrackTotals& totals = statistics.totals();
  auto line = [&out](const char* label, auto append, WideCount value) {
    out += label;
    append(out, value);
    out += '\n';
  };
  line("Tracks: ", appendWideCount, totals.tracks);
  line("Total time: ", appendDuration, totals.time);
  line("Total size: ", appendByteSize, totals.size);
  line("Artists: ", appendWideCount, statistics.artists());
  line("Albums: ", appendWideCount, statistics.albums());
  line("Genres: ", appendWideCount, statistics.genres());
  line("Plays: ", appendWideCount, totals.plays);
}

namespace {

// `"key":count` members, separated by commas.
void appendJsonCounts(std::string& out, std::initializer_list<std::pair<const char*, WideCount>> counts) {
  const char* separator = "";
  for (const auto& [key, value] : counts) {
    out += separator;
    separator = ",";
    plist::appendJsonString(out, key);
    out += ':';
    appendWideCount(out, value);
  }
}

}  // namespace

void appendStatisticsJson(std::string& out, const TrackStatistics& statistics) {
  const TrackTotals& totals = statistics.totals();
  out += '{';
  appendJsonCounts(out, {{"Tracks", totals.tracks},
                         {"Total Time", totals.time},
                         {"Size", totals.size},
                         {"Artists", statistics.artists()},
                         {"Albums", statistics.albums()},
                         {"Genres", statistics.genres()},
                         {"Play Count", totals.plays}});
  out += "}\n";
}

namespace {

// The terminal columns of `text`: a wide character 2, a combining mark 0; a
// byte that is not UTF-8 stands for one column.
std::size_t columnsOf(std::string_view text) {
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

void appendSpaces(std::string& out, std::size_t count) { out.append(count, ' '); }

constexpr std::string_view kBarBlock = "\u2588";
constexpr WideCount kBarLength = 30;

// The text of each row's cells, the header first, the figures' columns last.
std::vector<std::vector<std::string>> tableCells(const GroupStatistics& statistics) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string>& header = rows.emplace_back();
  for (const KeyName& key : statistics.keys()) header.push_back(key.text);
  for (const char* figure : {"Tracks", "Time", "Size", "Plays"}) header.emplace_back(figure);
  for (const GroupStatistics::Row& row : statistics.rows()) {
    std::vector<std::string>& cells = rows.emplace_back();
    for (const EntryGroups::Cell& cell : statistics.groups().cells(row.group)) {
      cells.push_back(cell.text.value_or("(none)"));
    }
    appendWideCount(cells.emplace_back(), row.totals.tracks);
    appendDuration(cells.emplace_back(), row.totals.time);
    appendByteSize(cells.emplace_back(), row.totals.size);
    appendWideCount(cells.emplace_back(), row.totals.plays);
  }
  return rows;
}

}  // namespace

void appendGroupTable(std::string& out, const GroupStatistics& statistics) {
  std::vector<std::vector<std::string>> rows = tableCells(statistics);
  std::size_t keyColumns = statistics.keys().size();
  std::vector<std::size_t> widths(rows.front().size(), 0);
  for (const std::vector<std::string>& cells : rows) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      widths[column] = std::max(widths[column], columnsOf(cells[column]));
    }
  }
  // The first row after the header is the largest group.
  WideCount largest = statistics.rows().empty() ? 1 : statistics.rows().front().totals.tracks;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::vector<std::string>& cells = rows[r];
    for (std::size_t column = 0; column < cells.size(); ++column) {
      if (column > 0) out += "  ";
      std::size_t padding = widths[column] - columnsOf(cells[column]);
      if (column >= keyColumns) appendSpaces(out, padding);
      out += cells[column];
      if (column < keyColumns) appendSpaces(out, padding);
    }
    if (r > 0) {
      // 30 × tracks / largest, halves up, in integers; never less than one.
      WideCount tracks = statistics.rows()[r - 1].totals.tracks;
      WideCount length = std::max<WideCount>(1, (2 * kBarLength * tracks + largest) / (2 * largest));
      out += "  ";
      for (WideCount i = 0; i < length; ++i) out += kBarBlock;
    }
    out += '\n';
  }
}

void appendGroupJsonLines(std::string& out, const GroupStatistics& statistics) {
  for (const GroupStatistics::Row& row : statistics.rows()) {
    const std::vector<EntryGroups::Cell>& cells = statistics.groups().cells(row.group);
    out += '{';
    for (std::size_t k = 0; k < cells.size(); ++k) {
      plist::appendJsonString(out, statistics.keys()[k].text);
      out += ':';
      out += cells[k].json;
      out += ',';
    }
    appendJsonCounts(out, {{"Tracks", row.totals.tracks},
                           {"Total Time", row.totals.time},
                           {"Size", row.totals.size},
                           {"Play Count", row.totals.plays}});
    out += "}\n";
  }
}
