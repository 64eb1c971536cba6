// plistdump FILE: prints the property list in FILE as one line of JSON, so the
// reader can be compared with other readers.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/plist_reader.h"
#include "platform/plist_value.h"

namespace {

void putString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Without the cast, a platform with signed char would see the bytes of a multi-byte UTF-8
        // character as negative and escape them as control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string base64(std::string_view bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes left over are padded with zero bits and the output filled up to four
  // characters: the single byte 0x4D gives v = 0x4D0000, indices 19 and 16, so TQ==.
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Nesting can be far deeper than the call stack, so the walk keeps its own stack.
void putValue(std::string& out, plist::Value root) {
  struct Level {
    plist::Value::EntryIterator next, end;
    bool dictionary;
    bool first;
  };
  std::vector<Level> stack;
  plist::Value value = root;
  for (;;) {
    char buffer[64];
    switch (*value.kind()) {
      case plist::Kind::Dictionary:
      case plist::Kind::Array: {
        bool dictionary = value.is(plist::Kind::Dictionary);
        out += dictionary ? '{' : '[';
        // Nothing inside the container is printed yet: the loop below takes its first entry, or
        // closes it at once when it is empty, giving {} or [].
        stack.push_back(Level{value.begin(), value.end(), dictionary, true});
        break;
      }
      case plist::Kind::Text: putString(out, *value.text()); break;
      case plist::Kind::Integer:
        // integer() is printed as signed otherwise, so a value above the signed 64-bit range is
        // cast first; 2^64 - 1 would come out as -1.
        if (value.isUnsigned()) std::snprintf(buffer, sizeof buffer, "%" PRIu64, static_cast<std::uint64_t>(value.integer()));
        else std::snprintf(buffer, sizeof buffer, "%" PRId64, value.integer());
        out += buffer;
        break;
      case plist::Kind::Real:
        // Seventeen significant digits tell any two doubles apart, and the quotes keep the line
        // valid JSON for infinities and NaN, which JSON numbers cannot express.
        std::snprintf(buffer, sizeof buffer, "{\"real\":\"%.17g\"}", value.real());
        out += buffer;
        break;
      case plist::Kind::Boolean: out += value.boolValue() ? "true" : "false"; break;
      case plist::Kind::Date: out += "{\"date\":null}"; break;
      case plist::Kind::Data:
        out += "{\"data\":\"" + base64(value.data()) + "\"}";
        break;
    }
    // Climb to the next value to print, closing finished containers.
    for (;;) {
      // The walk ends here alone: after a scalar root, or once the root container has been closed.
      if (stack.empty()) return;
      Level& level = stack.back();
      if (level.next == level.end) {
        out += level.dictionary ? '}' : ']';
        stack.pop_back();
        continue;
      }
      if (!level.first) out += ',';
      level.first = false;
      plist::Value::Entry entry = *level.next;
      // Advance before going down into the entry: a container pushed on the next turn may move the
      // stack's storage and leave `level` dangling, and the walk must resume after this entry.
      ++level.next;
      if (level.dictionary) {
        putString(out, entry.key);
        out += ':';
      }
      value = entry.value;
      break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plistdump FILE\n");
    return 2;
  }
  plist::ReadResult result = plist::readFile(argv[1]);
  if (!result) {
    std::fprintf(stderr, "plistdump: %s: %s\n", argv[1], result.describe().c_str());
    return 1;
  }
  std::string out;
  putValue(out, result.document->root());
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Output may still sit in the stdio buffer until now, so the flush decides the exit status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
