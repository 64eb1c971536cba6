#include "plist/plist_json.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "plist/plist_scalar_text.h"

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
// bytes a step, as one word: texts are most of a library's bytes.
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

void TextSink::drain() {
  if (used_ == 0) return;
  const std::size_t used = used_;
  used_ = 0;
  take({block_, used});
}

void TextSink::appendInPieces(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == capacity_) drain();
    const std::size_t piece = std::min(bytes.size(), capacity_ - used_);
    std::memcpy(block_ + used_, bytes.data(), piece);
    used_ += piece;
    bytes.remove_prefix(piece);
  }
}

void appendBase64(TextSink& out, std::string_view bytes) {
  // Whole groups of three bytes a piece give the text of the whole, which is
  // then never held whole.
  constexpr std::size_t kPiece = 3 * 1024;
  std::string text;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    text.clear();
    appendBase64(text, bytes.substr(at, kPiece));
    out.append(text);
  }
}

void appendJsonString(TextSink& out, std::string_view text) {
  out.append('"');
  // Runs of bytes that stand as they are go out in one append.
  std::size_t run = 0;
  std::size_t i = 0;
  auto flush = [&] { out.append(text.substr(run, i - run)); };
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
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\b':
        out.append("\\b");
        break;
      case '\f':
        out.append("\\f");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        if (c < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
          out.append(std::string_view(escape, sizeof escape));
        } else {
          out.append("\xEF\xBF\xBD");  // U+FFFD
        }
    }
    run = ++i;
  }
  flush();
  out.append('"');
}

void appendJsonString(std::string& out, std::string_view text) {
  StringSink sink(out);
  appendJsonString(sink, text);
  sink.drain();
}

void JsonWriter::appendScalar(TextSink& out, Value value) {
  scalar_.clear();
  switch (*value.kind()) {
    case Kind::Text:
      appendJsonString(out, *value.text());
      return;
    case Kind::Integer:
      appendInteger(scalar_, value.integer(), value.isUnsigned());
      break;
    case Kind::Real:
      if (dialect_ == JsonDialect::Tagged) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "{\"real\":\"%.17g\"}", value.real());
        scalar_ = buffer;
      } else if (!std::isfinite(value.real())) {
        scalar_ = "null";
      } else {
        appendShortestReal(scalar_, value.real());
        // 100 would read back as an integer.
        if (scalar_.find_first_of(".e") == std::string::npos) scalar_ += ".0";
      }
      break;
    case Kind::Boolean:
      out.append(value.boolValue() ? "true" : "false");
      return;
    case Kind::Date:
      if (dialect_ == JsonDialect::Tagged) {
        scalar_ = "{\"date\":null}";
      } else {
        scalar_ = '"';
        if (appendDate(scalar_, value.date())) {
          scalar_ += '"';
        } else {
          scalar_ = "null";
        }
      }
      break;
    case Kind::Data:
      out.append(dialect_ == JsonDialect::Tagged ? "{\"data\":\"" : "\"");
      appendBase64(out, value.data());
      out.append(dialect_ == JsonDialect::Tagged ? "\"}" : "\"");
      return;
    case Kind::Dictionary:
    case Kind::Array:
      return;
  }
  out.append(scalar_);
}

void JsonWriter::appendKey(TextSink& out, std::string_view key, std::uint32_t keyId) {
  // The keys an entry repeats come early in a document, so low ids suffice;
  // a cache of every id would grow with a document of many distinct keys.
  constexpr std::uint32_t kCachedKeys = 4096;
  if (keyId >= kCachedKeys) {
    appendJsonString(out, key);
    out.append(':');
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
  out.append(written.json);
}

// Nesting can be far deeper than the call stack, so the walk keeps its own stack.
void JsonWriter::append(TextSink& out, Value value) {
  if (value.isNothing()) {
    out.append("null");
    return;
  }
  stack_.clear();
  for (;;) {
    if (value.is(Kind::Dictionary) || value.is(Kind::Array)) {
      bool dictionary = value.is(Kind::Dictionary);
      out.append(dictionary ? '{' : '[');
      stack_.push_back(Level{value.begin(), value.end(), dictionary, true});
    } else {
      appendScalar(out, value);
    }
    if (!nextValue(out, value)) return;
  }
}

bool JsonWriter::nextValue(TextSink& out, Value& value) {
  for (;;) {
    if (stack_.empty()) return false;
    Level& level = stack_.back();
    if (level.next == level.end) {
      out.append(level.dictionary ? '}' : ']');
      stack_.pop_back();
      continue;
    }
    if (!level.first) out.append(',');
    level.first = false;
    Value::Entry entry = *level.next;
    ++level.next;
    if (level.dictionary) appendKey(out, entry.key, entry.value.keyId());
    value = entry.value;
    return true;
  }
}

void JsonWriter::append(std::string& out, Value value) {
  StringSink sink(out);
  append(sink, value);
  sink.drain();
}

std::string toJson(Value value) {
  std::string out;
  JsonWriter(JsonDialect::Tagged).append(out, value);
  return out;
}

}  // namespace plist
