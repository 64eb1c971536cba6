#include "platform/plist_json.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace plist {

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

}  // namespace

// Nesting can be far deeper than the call stack, so the walk keeps its own stack.
std::string toJson(Value root) {
  std::string out;
  struct Level {
    Value::EntryIterator next, end;
    bool dictionary;
    bool first;
  };
  std::vector<Level> stack;
  Value value = root;
  for (;;) {
    char buffer[64];
    switch (*value.kind()) {
      case Kind::Dictionary:
      case Kind::Array: {
        bool dictionary = value.is(Kind::Dictionary);
        out += dictionary ? '{' : '[';
        stack.push_back(Level{value.begin(), value.end(), dictionary, true});
        break;
      }
      case Kind::Text: putString(out, *value.text()); break;
      case Kind::Integer:
        if (value.isUnsigned()) std::snprintf(buffer, sizeof buffer, "%" PRIu64, static_cast<std::uint64_t>(value.integer()));
        else std::snprintf(buffer, sizeof buffer, "%" PRId64, value.integer());
        out += buffer;
        break;
      case Kind::Real:
        std::snprintf(buffer, sizeof buffer, "{\"real\":\"%.17g\"}", value.real());
        out += buffer;
        break;
      case Kind::Boolean: out += value.boolValue() ? "true" : "false"; break;
      case Kind::Date: out += "{\"date\":null}"; break;
      case Kind::Data:
        out += "{\"data\":\"" + base64(value.data()) + "\"}";
        break;
    }
    // Climb to the next value to print, closing finished containers.
    for (;;) {
      if (stack.empty()) return out;
      Level& level = stack.back();
      if (level.next == level.end) {
        out += level.dictionary ? '}' : ']';
        stack.pop_back();
        continue;
      }
      if (!level.first) out += ',';
      level.first = false;
      Value::Entry entry = *level.next;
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

}  // namespace plist
