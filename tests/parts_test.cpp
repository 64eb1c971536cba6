// A document read in parts at once is the document read in one pass: the
// same values, keys of the same ids, the same error at the same place,
// wherever the parts are cut and however wrong the guesses of their starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plist/plist_reader.h"
#include "tests/cut_in_parts.h"
#include "tests/test_files.h"

namespace {

// The document with its keys by id, or the error and where it is.
std::string readAs(const std::string& bytes) {
  plist::ReadResult result = plist::readBytes(bytes);
  std::string read = dumped(result);
  if (result) {
    for (std::uint32_t id = 1; id < result.document->keyIdCount(); ++id) {
      read += '\n';
      read += result.document->keyText(id);
    }
  }
  return read;
}

// Cut at every '<' from every few bytes, and where the exporter's lines
// suggest, on two threads and on several.
void expectEveryCutAsOnePass(const std::string& name, const std::string& bytes) {
  const std::string whole = readAs(bytes);
  for (std::size_t cut : {1, 2, 3, 7, 16, 61, 250, 1000, 4096}) {
    // Parts of a byte each in a large document only take long.
    if (bytes.size() / cut > 20000) continue;
    for (bool anyTag : {true, false}) {
      for (unsigned threads : {2u, 5u}) {
        CutInParts parts(cut, anyTag, threads);
        ASSERT_EQ(readAs(bytes), whole) << name << " cut every " << cut
                                        << (anyTag ? " at any tag" : " at exported lines") << " on " << threads
                                        << " threads";
      }
    }
  }
}

TEST(Parts, EveryDocumentOfTheTestData) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TESTDATA_DIR)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  ASSERT_GT(files.size(), 100u);
  for (const auto& file : files) expectEveryCutAsOnePass(file.string(), fileBytes(file.string()));
}

// The exporter's layout where a start guessed from it is wrong, and errors
// in the later parts, of which the first in the document is the one told.
TEST(Parts, WrongGuessesAndErrors) {
  const std::string open = "<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n";
  const std::string track = "\t\t<key>1</key>\n\t\t<dict>\n\t\t\t<key>Name</key><string>a</string>\n\t\t</dict>\n";
  const std::string close = "\t</dict>\n</dict>\n</plist>\n";
  auto tracks = [&](int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += track;
    return all;
  };
  const struct {
    const char* name;
    std::string bytes;
  } documents[] = {
      {"whole", open + tracks(20) + close},
      {"a track's lines in CDATA",
       open + tracks(5) + "\t\t<key>2</key><string><![CDATA[\n" + tracks(5) + "]]></string>\n" + tracks(5) + close},
      {"a track's lines in a comment", open + tracks(5) + "<!--\n" + tracks(5) + "-->\n" + tracks(5) + close},
      {"a dictionary where a value is due",
       open + tracks(5) + "\t\t<key>2</key>\n\t\t</dict>\n\t\t<dict>\n" + tracks(5) + close},
      {"dictionaries in an array", open + "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n" + std::string(30, ' ') +
                                       "\t\t<dict>\n\t\t</dict>\n\t\t<dict>\n\t\t</dict>\n\t\t<dict>\n\t\t</dict>\n\t</"
                                       "array>\n</dict>\n</plist>\n"},
      {"repeated keys across parts",
       open + tracks(10) + "\t\t<key>1</key>\n\t\t<dict>\n\t\t</dict>\n" + tracks(10) + close},
      {"two errors", open + tracks(5) + "\t\t<key>2</key><integer>x</integer>\n" + tracks(5) +
                         "\t\t<key>3</key><date>y</date>\n" + tracks(5) + close},
      {"a key with no value at a part's end", open + tracks(5) + "\t\t<key>2</key>\n\t</dict>\n</dict>\n</plist>\n"},
      {"cut short in a later part", open + tracks(10)},
      {"a misplaced plist in a part", open + tracks(5) + "\t\t<key>2</key><plist/>\n" + tracks(5) + close},
  };
  for (const auto& document : documents) expectEveryCutAsOnePass(document.name, document.bytes);
}

// A part that would hold far more memory than its bytes is left to the
// whole: a track with two million flags reads as in one pass.
TEST(Parts, APartThatHoldsTooMuchIsReadByTheWhole) {
  std::string xml = "<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n";
  auto track = [&](int id) {
    xml += "\t\t<key>" + std::to_string(id) + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" +
           std::to_string(id) + "</integer>\n\t\t</dict>\n";
  };
  for (int id = 1; id <= 20000; ++id) track(id);
  xml += "\t\t<key>flags</key>\n\t\t<dict>\n\t\t\t<key>Flags</key><array>";
  for (int i = 0; i < 2000000; ++i) xml += "<true/>";
  xml += "</array>\n\t\t</dict>\n";
  for (int id = 20001; id <= 40000; ++id) track(id);
  xml += "\t</dict>\n</dict>\n</plist>\n";
  const std::string whole = readAs(xml);
  ASSERT_EQ(whole.rfind("error", 0), std::string::npos);
  CutInParts parts(std::size_t{1} << 20, false, 2);
  EXPECT_EQ(readAs(xml) == whole, true);
}

// Without the hook: a large export is read in parts where the machine has
// the cores for them, to the same document as one pass.
TEST(Parts, ALargeExportAsThePlanCutsIt) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n";
  for (int id = 1; id <= 60000; ++id) {
    xml += "\t\t<key>" + std::to_string(id) + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" +
           std::to_string(id) + "</integer>\n\t\t\t<key>Name</key><string>Track " + std::to_string(id % 977) +
           "</string>\n\t\t\t<key>Location</key><string>file:///Music/a%20long%20path/" + std::to_string(id) +
           ".m4a</string>\n\t\t</dict>\n";
  }
  xml += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
  for (int list = 0; list < 3; ++list) {
    xml += "\t\t<dict>\n\t\t\t<key>Name</key><string>List</string>\n\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
    for (int id = 1; id <= 60000; id += 1 + list) {
      xml += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" + std::to_string(id) +
             "</integer>\n\t\t\t\t</dict>\n";
    }
    xml += "\t\t\t</array>\n\t\t</dict>\n";
  }
  xml += "\t</array>\n</dict>\n</plist>\n";
  ASSERT_GT(xml.size(), std::size_t{16} << 20);
  const std::string planned = readAs(xml);
  ASSERT_EQ(planned.rfind("error", 0), std::string::npos) << planned.substr(0, 200);
  CutInParts onePart(xml.size());
  EXPECT_EQ(readAs(xml) == planned, true);
}

}  // namespace
