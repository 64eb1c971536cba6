// -csv rows: RFC 4180 quoting that python3's csv module reads back cell for
// cell, and each key's text as %{KEY} prints it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "export/csv_table.h"
#include "plist/plist_json.h"
#include "plist_fixture.h"
#include "query/sort_keys.h"
#include "temp_directory.h"
#include "text_sinks.h"

namespace {

// Only the names are kept; a direction parsed with a key is dropped. Text that does not parse
// marks the test as failed and gives no columns, so the caller still runs to its end.
std::vector<KeyName> columnsOf(std::string_view keys) {
  auto parsed = SortKeys::parse(keys);
  EXPECT_TRUE(std::holds_alternative<SortKeys>(parsed)) << keys;
  std::vector<KeyName> names;
  if (auto* sortKeys = std::get_if<SortKeys>(&parsed)) {
    for (const SortKeys::Key& key : sortKeys->keys()) names.push_back(key.name);
  }
  return names;
}

// A field as CsvField writes it, in pieces of `piece` bytes.
std::string fieldOf(std::string_view text, std::size_t piece = 7) {
  // The last piece may be shorter, as substr stops at the end of the text. Empty text makes no
  // append at all, so finish alone has to produce the field. A piece of 0 bytes would never move
  // on.
  CollectingSink sink;
  CsvField field(sink);
  for (std::size_t at = 0; at < text.size(); at += piece) field.append(text.substr(at, piece));
  field.finish();
  return sink.text();
}

// A comma, a double quote, LF or CR brings on quotes; spaces at the ends, a tab and a leading
// equals sign do not. A lone quote becomes four: two for the doubled quote and two around it. With
// pieces of 7 bytes, the last quote of say "hi" arrives in an append of its own.
TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  const struct {
    std::string_view field;
    std::string_view written;
  } cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"  spaces  ", "  spaces  "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"=SUM(A1)", "=SUM(A1)"},
      {"tab\there", "tab\there"},
  };
  for (const auto& c : cases) EXPECT_EQ(fieldOf(c.field), c.written) << c.field;
}

// A field longer than the block is enclosed whatever it holds: it is handed
// on before its end is known.
TEST(CsvField, EnclosesAFieldLongerThanItsBlock) {
  std::string plain(10000, 'x');
  EXPECT_EQ(fieldOf(plain, 1000), "\"" + plain + "\"");
  // The two quotes are bytes 4096 and 4097, on either side of the block's bound, and both must
  // still be doubled. The final quote becomes three: itself doubled, then the closing one.
  std::string quotes = std::string(4095, 'x') + "\"\"" + std::string(5000, 'y') + "\"";
  std::string expected = "\"" + std::string(4095, 'x') + "\"\"\"\"" + std::string(5000, 'y') + "\"\"\"";
  EXPECT_EQ(fieldOf(quotes, 333), expected);
  // 4096 bytes just fill the block, so a field of that length is still written bare.
  std::string exactlyOneBlock(4096, 'z');
  EXPECT_EQ(fieldOf(exactlyOneBlock, 4096), exactlyOneBlock);
}

TEST(CsvTable, WritesTheKeysAsWrittenThenEachEntrysTexts) {
  plist::SharedValue tracks = readValue(
      "<array>"
      "<dict><key>Name</key><string>Doodah, \"live\"</string><key>Play Count</key><integer>12</integer>"
      "<key>Rating</key><integer>80</integer><key>Loved</key><true/><key>Date "
      "Added</key><date>2020-01-02T03:04:05Z</date>"
      "<key>Gain</key><real>0.5</real><key>Art</key><data>AAEC</data><key>Tags</key><array><string>x</string></array></"
      "dict>"
      "<dict><key>Name</key><string>Two\nlines</string></dict>"
      "</array>");
  // The header repeats each key as spelt here, less its quotes, while playcount still finds Play
  // Count. A Rating of 80 gives 4 under stars, and the array is written as JSON and then quoted as
  // a field.
  CsvTable table(columnsOf("Name, playcount, stars, \"Loved\", Date Added, Gain, Art, Tags, path, Missing"),
                 *tracks.document);
  CollectingSink out;
  table.writeHeader(out);
  table.writeRow(out, tracks.value.objectAtIndex(0), "/Music/a, b.mp3");
  // Without a path and with Name alone, the row still has its nine commas for ten columns.
  table.writeRow(out, tracks.value.objectAtIndex(1), std::nullopt);
  EXPECT_EQ(out.text(),
            "Name,playcount,stars,Loved,Date Added,Gain,Art,Tags,path,Missing\r\n"
            "\"Doodah, \"\"live\"\"\",12,4,true,2020-01-02T03:04:05Z,0.5,AAEC,\"[\"\"x\"\"]\",\"/Music/a, b.mp3\",\r\n"
            "\"Two\nlines\",,,,,,,,,\r\n");
}

// Each trigger at the start of a text, and numbers that start with one.
TEST(CsvTable, MarksOnlyTextsThatASpreadsheetWouldRun) {
  plist::SharedValue tracks = readValue(
      "<array><dict><key>Name</key><string>=HYPERLINK(\"http://x\",\"y\")</string>"
      "<key>Artist</key><string>+1</string><key>Album</key><string>-5</string><key>Genre</key><string>@SUM(A1)</string>"
      "<key>Comments</key><string>\tx</string>"
      "<key>Grouping</key><string>a=b</string><key>Play Count</key><integer>-5</integer>"
      "<key>Gain</key><real>-0.5</real></dict></array>");
  const std::string_view keys = "Name, Artist, Album, Genre, Comments, Grouping, Play Count, Gain, path";
  const plist::Value track = tracks.value.objectAtIndex(0);
  // The same track is written with and without the marking, so the two rows differ only by the
  // apostrophes.
  auto rowOf = [&](bool safeCells) {
    CsvTable table(columnsOf(keys), *tracks.document, safeCells);
    CollectingSink out;
    table.writeRow(out, track, "\rpath");  // XML reads CR as LF
    return out.text();
  };
  EXPECT_EQ(rowOf(false), "\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",+1,-5,@SUM(A1),\tx,a=b,-5,-0.5,\"\rpath\"\r\n");
  // The apostrophe goes inside the enclosing quotes, just before the trigger. The string -5 is
  // marked but the integer -5 is not, and a=b stays as it is because its equals sign is not first.
  EXPECT_EQ(rowOf(true),
            "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",'+1,'-5,'@SUM(A1),'\tx,a=b,-5,-0.5,\"'\rpath\"\r\n");
}

// A row of one empty field is not an empty line, which readers skip.
TEST(CsvTable, WritesALoneEmptyFieldQuoted) {
  // The second entry has an empty Name and the third has none; both must give the same quoted
  // empty field.
  plist::SharedValue tracks = readValue(
      "<array><dict><key>Name</key><string>a</string></dict><dict><key>Name</key><string></string></dict>"
      "<dict/></array>");
  CsvTable table(columnsOf("Name"), *tracks.document);
  CollectingSink out;
  for (std::size_t i = 0; i < 3; ++i) table.writeRow(out, tracks.value.objectAtIndex(i), std::nullopt);
  EXPECT_EQ(out.text(), "a\r\n\"\"\r\n\"\"\r\n");
}

TEST(CsvTable, ReadsBackInPythonsCsvModule) {
  if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not there";
  std::vector<std::vector<std::string>> rows = {
      {"Name", "Album, Disc", "\"Quoted\""},
      {"commas, here", "quotes \"inside\" and \"\"doubled\"\"", ""},
      {"line\nfeed", "carriage\rreturn", "crlf\r\nboth"},
      {"  leading and trailing  ", "\"", ","},
      {"Sigur Rós 🎵", "=1+1", "tab\tin"},
      {std::string(5000, 'l'), std::string(3000, 'q') + "\"\n" + std::string(3000, 'r'), "after long ones"},
  };
  CollectingSink csv;
  // One CsvField writes every cell, so finish must leave it ready for the next one, also after a
  // field longer than the block, as in the last row.
  CsvField field(csv);
  std::string json = "[";
  for (const auto& row : rows) {
    // The text starts as a single bracket, so a size above 1 means that a row is already there and
    // a comma is due.
    json += json.size() > 1 ? ",[" : "[";
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) csv.append(','), json += ',';
      field.append(row[i]);
      field.finish();
      plist::appendJsonString(json, row[i]);
    }
    csv.append("\r\n");
    json += ']';
  }
  json += ']';
  TempDirectory directory;
  std::string csvFile = directory.write("rows.csv", csv.text());
  std::string jsonFile = directory.write("rows.json", json);
  // An empty newline argument stops Python from translating line ends, so CR, LF and CRLF inside
  // cells reach the comparison unchanged. The exit status is 0 only when the rows equal the JSON.
  std::string command =
      "python3 -c 'import csv, json, sys\n"
      "rows = list(csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\")))\n"
      "sys.exit(0 if rows == json.load(open(sys.argv[2], encoding=\"utf-8\")) else 1)' " +
      csvFile + " " + jsonFile;
  EXPECT_EQ(std::system(command.c_str()), 0) << csv.text();
}

}  // namespace
