// make_shape SHAPE N OUT: writes a library of an unusual shape that tests how
// the program's memory grows with the file's size.
//   shared-playlists  binary: "Playlists" holds N one-byte references to one
//                     empty dictionary, so each input byte is a playlist
//   name-location     XML: N tracks holding only Name and Location, one line
//                     each, the fewest bytes per track record
//   empty-playlists   XML: "Playlists" holds N empty dictionaries, the fewest
//                     bytes per playlist record
//   booleans          XML: an array of N <true/> under a key the program does
//                     not read, the fewest bytes per value
//   utf16-names       XML in UTF-16: N tracks whose names are 1,000 CJK
//                     characters each, which take half as much again in UTF-8
//   shared-text       binary: one track whose "Arr" holds N one-byte
//                     references to one text of 100 KB, so that its entry
//                     written whole is N times that text
//   long-name         XML: one track whose Name is N bytes of 0x01, each six
//                     bytes of JSON
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace {

std::string bigEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

std::string ascii(std::string_view text) { return static_cast<char>(0x50 | text.size()) + std::string(text); }

// `count` bytes of `byte`, a block at a time.
bool repeatedBytes(std::FILE* out, char byte, std::uint64_t count) {
  const std::string block(1 << 16, byte);
  for (std::uint64_t left = count; left > 0;) {
    std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
    if (std::fwrite(block.data(), 1, n, out) != n) return false;
    left -= n;
  }
  return true;
}

// A binary file of `objects` (each an object's bytes, the first the top
// object), and last an array of `count` one-byte references to object
// `element`.
bool withArrayOfReferences(std::FILE* out, std::span<const std::string> objects, char element, std::uint64_t count) {
  std::string head = "bplist00";
  std::string offsets;
  for (const std::string& object : objects) {
    offsets += bigEndian(head.size(), 8);
    head += object;
  }
  offsets += bigEndian(head.size(), 8);
  head += "\xAF\x13" + bigEndian(count, 8);
  if (std::fwrite(head.data(), 1, head.size(), out) != head.size() || !repeatedBytes(out, element, count)) return false;
  const std::string tail = offsets + std::string(6, '\0') + '\x08' + '\x01' + bigEndian(objects.size() + 1, 8) +
                           bigEndian(0, 8) + bigEndian(head.size() + count, 8);
  return std::fwrite(tail.data(), 1, tail.size(), out) == tail.size();
}

bool sharedPlaylists(std::FILE* out, std::uint64_t count) {
  // Objects: 0 the top dictionary, 1 and 2 its keys, 3 the empty dictionary
  // (the tracks and every playlist), 4 the array of playlists.
  const std::string objects[] = {"\xD2\x01\x02\x03\x04", ascii("Tracks"), ascii("Playlists"), "\xD0"};
  return withArrayOfReferences(out, objects, '\x03', count);
}

bool nameLocation(std::FILE* out, std::uint64_t count) {
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>\n<dict>\n",
             out);
  for (std::uint64_t id = 1; id <= count; ++id) {
    std::fprintf(out,
                 "<key>%llu</key><dict><key>Name</key><string>%llu</string>"
                 "<key>Location</key><string>%llu</string></dict>\n",
                 static_cast<unsigned long long>(id), static_cast<unsigned long long>(id),
                 static_cast<unsigned long long>(id));
  }
  std::fputs("</dict>\n</dict>\n</plist>\n", out);
  return std::ferror(out) == 0;
}

// An array of `count` copies of `element` under `key`, beside empty "Tracks".
bool repeated(std::FILE* out, const char* key, const char* element, std::uint64_t count) {
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "<key>Tracks</key><dict/>\n<key>%s</key>\n<array>\n",
               key);
  for (std::uint64_t i = 0; i < count; ++i) std::fputs(element, out);
  std::fputs("\n</array>\n</dict>\n</plist>\n", out);
  return std::ferror(out) == 0;
}

// Appends `text`, ASCII, to `out` as UTF-16LE.
void appendUtf16(std::string& out, std::string_view text) {
  for (char c : text) {
    out += c;
    out += '\0';
  }
}

bool utf16Names(std::FILE* out, std::uint64_t count) {
  std::string bytes = "\xFF\xFE";
  appendUtf16(
      bytes,
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>\n<dict>\n");
  for (std::uint64_t id = 1; id <= count; ++id) {
    const std::string number = std::to_string(id);
    appendUtf16(bytes, "<key>" + number + "</key><dict><key>Track ID</key><integer>" + number +
                           "</integer><key>Name</key><string>");
    for (std::uint64_t i = 0; i < 1000; ++i) {
      const auto unit = static_cast<unsigned>(0x4E00 + (id * 7 + i) % 20000);
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    appendUtf16(bytes, "</string><key>Location</key><string>file:///" + number + "</string></dict>\n");
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return false;
    bytes.clear();
  }
  appendUtf16(bytes, "</dict>\n</dict>\n</plist>\n");
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

bool sharedText(std::FILE* out, std::uint64_t count) {
  constexpr std::uint32_t kTextBytes = 100000;
  // Objects: 0 the top dictionary, 2 "Tracks", 4 the track under its key 3,
  // 5 to 7 its keys, 8, 9 and 11 its values, 10 the text; 11, the array of
  // references to the text, comes last.
  const std::string objects[] = {"\xD1\x01\x02",
                                 ascii("Tracks"),
                                 "\xD1\x03\x04",
                                 ascii("1"),
                                 "\xD3\x05\x06\x07\x08\x09\x0B",
                                 ascii("Name"),
                                 ascii("Location"),
                                 ascii("Arr"),
                                 ascii("x"),
                                 ascii("file:///x.mp3"),
                                 "\x5F\x12" + bigEndian(kTextBytes, 4) + std::string(kTextBytes, 't')};
  return withArrayOfReferences(out, objects, '\x0A', count);
}

bool longName(std::FILE* out, std::uint64_t count) {
  std::fputs(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>\n<dict>\n"
      "<key>1</key><dict><key>Track ID</key><integer>1</integer><key>Name</key><string>",
      out);
  if (!repeatedBytes(out, '\x01', count)) return false;
  std::fputs("</string><key>Location</key><string>file:///x.mp3</string></dict>\n</dict>\n</dict>\n</plist>\n", out);
  return std::ferror(out) == 0;
}

bool emptyPlaylists(std::FILE* out, std::uint64_t count) { return repeated(out, "Playlists", "<dict/>", count); }
bool booleans(std::FILE* out, std::uint64_t count) { return repeated(out, "Flags", "<true/>", count); }

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const std::uint64_t count = argc == 4 ? std::strtoull(argv[2], &end, 10) : 0;
  const std::string_view shape = argc == 4 ? argv[1] : "";
  bool (*write)(std::FILE*, std::uint64_t) = shape == "shared-playlists"  ? sharedPlaylists
                                             : shape == "name-location"   ? nameLocation
                                             : shape == "empty-playlists" ? emptyPlaylists
                                             : shape == "booleans"        ? booleans
                                             : shape == "utf16-names"     ? utf16Names
                                             : shape == "shared-text"     ? sharedText
                                             : shape == "long-name"       ? longName
                                                                          : nullptr;
  if (end == nullptr || *end != '\0' || count == 0 || write == nullptr) {
    std::fprintf(stderr,
                 "usage: make_shape shared-playlists|name-location|empty-playlists|booleans|utf16-names|shared-text|"
                 "long-name N OUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[3], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "make_shape: %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  const bool written = write(out, count);
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "make_shape: %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  return 0;
}
