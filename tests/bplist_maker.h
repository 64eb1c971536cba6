// Builds small binary property lists byte by byte, to feed the reader both
// well-formed and damaged ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bplist {

inline std::string bigEndian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A marker byte with the kind in its high nibble and a count below 15 in its
// low one, or 0xF followed by the count as an integer object.
inline std::string marker(unsigned kind, std::uint64_t count) {
  if (count < 15) return std::string(1, static_cast<char>(kind << 4 | count));
  std::string out(1, static_cast<char>(kind << 4 | 0xF));
  if (count < 0x100) return out + '\x10' + bigEndian(count, 1);
  if (count < 0x10000) return out + '\x11' + bigEndian(count, 2);
  return out + '\x12' + bigEndian(count, 4);
}

inline std::string ascii(std::string_view text) { return marker(0x5, text.size()) + std::string(text); }

inline std::string utf16(const std::u16string& units) {
  std::string out = marker(0x6, units.size());
  for (char16_t unit : units) out += bigEndian(unit, 2);
  return out;
}

inline std::string integer(std::int64_t value) { return '\x13' + bigEndian(static_cast<std::uint64_t>(value), 8); }

inline std::string references(const std::vector<std::uint64_t>& refs, int refSize) {
  std::string out;
  for (std::uint64_t ref : refs) out += bigEndian(ref, refSize);
  return out;
}

inline std::string array(const std::vector<std::uint64_t>& refs, int refSize = 1) {
  return marker(0xA, refs.size()) + references(refs, refSize);
}

inline std::string dict(const std::vector<std::uint64_t>& keys, const std::vector<std::uint64_t>& values,
                        int refSize = 1) {
  return marker(0xD, keys.size()) + references(keys, refSize) + references(values, refSize);
}

struct File {
  std::vector<std::string> objects;
  std::uint64_t top = 0;
  int offsetSize = 1;
  int refSize = 1;

  std::string bytes() const {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects) {
      offsets.push_back(out.size());
      out += object;
    }
    std::uint64_t tableOffset = out.size();
    for (std::uint64_t offset : offsets) out += bigEndian(offset, offsetSize);
    out += std::string(6, '\0');
    out += static_cast<char>(offsetSize);
    out += static_cast<char>(refSize);
    out += bigEndian(objects.size(), 8) + bigEndian(top, 8) + bigEndian(tableOffset, 8);
    return out;
  }
};

// Trailer fields, as byte offsets from the end of the file.
enum TrailerField { kOffsetSize = 26, kRefSize = 25, kObjectCount = 24, kTopObject = 16, kTableOffset = 8 };

inline std::string withTrailer(std::string file, TrailerField field, std::uint64_t value) {
  int width = field == kOffsetSize || field == kRefSize ? 1 : 8;
  file.replace(file.size() - field, width, bigEndian(value, width));
  return file;
}

}  // namespace bplist
