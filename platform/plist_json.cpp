#include "platform/plist_json.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/plist_scalar_text.h"

namespace plist {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence of two or more bytes at
// `text[i]`, or 0 (overlong forms, surrogates and code points above U+10FFFF
// are not well-formed).
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  auto at = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  std::size_t left = text.size() - i;
  unsigned char lead = at(i);
  if (lead >= 0xC2 && lead <= 0xDF) return left >= 2 && isContinuation(at(i + 1)) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (left < 3 || !isContinuation(at(i + 2))) return 0;
    unsigned char second = at(i + 1);
    unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return second >= low && second <= high ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (left < 4 || !isContinuation(at(i + 2)) || !isContinuation(at(i + 3))) return 0;
    unsigned char second = at(i + 1);
    unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return second >= low && second <= high ? 4 : 0;
  }
  return 0;
}

// The length of the run of bytes at the start of `text` that a JSON string
// holds as they are: printable ASCII but the quote and the backslash. Eight
// bytes a step, as one word: texts are most of a library's bytes, and this
// takes --json on the 100,000-track bench library from 1.75 to 1.63 times the
// default listing's time.
std::size_t plainRun(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    // A byte of 0x80 or more, below 0x20, or equal to " or \ stops the run.
    std::uint64_t stops = (word & kHighs) | ((word - kOnes * 0x20) & ~word & kHighs) |
                          hasZeroByte(word ^ (kOnes * '"')) | hasZeroByte(word ^ (kOnes * '\\'));
    if (stops != 0) break;
  }
  for (; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
  }
  return i;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  // Runs of bytes that stand as they are go out in one append.
  std::size_t run = 0;
  std::size_t i = 0;
  auto flush = [&] { out.append(text.data() + run, i - run); };
  while (i < text.size()) {
    i += plainRun(text.substr(i));
    if (i == text.size()) break;
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if (std::size_t length = sequenceLength(text, i)) {
        i += length;
        continue;
      }
    }
    flush();
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          out.append(escape, sizeof escape);
        } else {
          out += "\xEF\xBF\xBD";  // U+FFFD
        }
    }
    run = ++i;
  }
  flush();
  out += '"';
}

void JsonWriter::appendScalar(std::string& out, Value value) const {
  switch (*value.kind()) {
    case Kind::Text:
      appendJsonString(out, *value.text());
      break;
    case Kind::Integer:
      appendInteger(out, value.integer(), value.isUnsigned());
      break;
    case Kind::Real:
      if (form_ == JsonForm::Tagged) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "{\"real\":\"%.17g\"}", value.real());
        out += buffer;
      } else if (!std::isfinite(value.real())) {
        out += "null";
      } else {
        std::size_t start = out.size();
        appendShortestReal(out, value.real());
        // 100 would read back as an integer.
        if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
      }
      break;
    case Kind::Boolean:
      out += value.boolValue() ? "true" : "false";
      break;
    case Kind::Date:
      if (form_ == JsonForm::Tagged) {
        out += "{\"date\":null}";
      } else {
        std::size_t start = out.size();
        out += '"';
        if (appendDate(out, value.date())) {
          out += '"';
        } else {
          out.resize(start);
          out += "null";
        }
      }
      break;
    case Kind::Data:
      if (form_ == JsonForm::Tagged) out += "{\"data\":\"";
      else out += '"';
      appendBase64(out, value.data());
      out += form_ == JsonForm::Tagged ? "\"}" : "\"";
      break;
    case Kind::Dictionary:
    case Kind::Array:
      break;
  }
}

void JsonWriter::appendKey(std::string& out, std::string_view key, std::uint32_t keyId) {
  // The keys an entry repeats come early in a document, so low ids suffice;
  // a cache of every id would grow with a document of many distinct keys.
  constexpr std::uint32_t kCachedKeys = 4096;
  if (keyId >= kCachedKeys) {
    appendJsonString(out, key);
    out += ':';
    return;
  }
  if (keyId >= keys_.size()) keys_.resize(keyId + 1);
  WrittenKey& written = keys_[keyId];
  // The text tells one document's key from another's under the same id.
  if (written.json.empty() || written.text != key) {
    written.text = key;
    written.json.clear();
    appendJsonString(written.json, key);
    written.json += ':';
  }
  out += written.json;
}

// Nesting can be far deeper than the call stack, so the walk keeps its own stack.
void JsonWriter::append(std::string& out, Value value) {
  if (value.isNothing()) {
    out += "null";
    return;
  }
  stack_.clear();
  for (;;) {
    if (value.is(Kind::Dictionary) || value.is(Kind::Array)) {
      bool dictionary = value.is(Kind::Dictionary);
      out += dictionary ? '{' : '[';
      stack_.push_back(Level{value.begin(), value.end(), dictionary, true});
    } else {
      appendScalar(out, value);
    }
    // Climb to the next value to write, closing finished containers.
    for (;;) {
      if (stack_.empty()) return;
      Level& level = stack_.back();
      if (level.next == level.end) {
        out += level.dictionary ? '}' : ']';
        stack_.pop_back();
        continue;
      }
      if (!level.first) out += ',';
      level.first = false;
      Value::Entry entry = *level.next;
      ++level.next;
      if (level.dictionary) appendKey(out, entry.key, entry.value.keyId());
      value = entry.value;
      break;
    }
  }
}

std::string toJson(Value value) {
  std::string out;
  JsonWriter(JsonForm::Tagged).append(out, value);
  return out;
}

}  // namespace plist
