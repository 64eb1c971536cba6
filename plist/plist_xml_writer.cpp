#include "plist/plist_xml_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "plist/plist_scalar_text.h"

namespace plist {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The character at `text[i]`: how many bytes it takes, and whether XML 1.0
// can carry it. A sequence that is not UTF-8 takes its lead byte alone; a
// well-formed one that XML excludes (a surrogate, U+FFFE, U+FFFF) takes all
// its bytes, so that it becomes one replacement character.
struct Character {
  std::size_t length;
  bool carried;
};

Character characterAt(std::string_view text, std::size_t i) {
  auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return {1, lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r'};
  std::size_t length;
  std::uint32_t codePoint;
  std::uint32_t smallest;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, smallest = 0x10000;
  } else {
    return {1, false};
  }
  if (text.size() - i < length) return {1, false};
  for (std::size_t k = 1; k < length; ++k) {
    auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return {1, false};
    codePoint = codePoint << 6 | (next & 0x3F);
  }
  if (codePoint < smallest || codePoint > 0x10FFFF) return {1, false};
  bool excluded = (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint == 0xFFFE || codePoint == 0xFFFF;
  return {length, !excluded};
}

// What the player writes for the characters markup gives a meaning, each
// kReferenceChars long; CR as a reference, so that a reader's normalisation
// of line ends keeps it.
constexpr std::size_t kReferenceChars = 5;
const char* referenceFor(char c) {
  switch (c) {
    case '&':
      return "&#38;";
    case '<':
      return "&#60;";
    case '>':
      return "&#62;";
    case '\r':
      return "&#13;";
    default:
      return nullptr;
  }
}

// The most bytes one byte of a text becomes: a reference.
constexpr std::size_t kMostPerByte = kReferenceChars;

// The bytes that stand as they are: printable ASCII but the three that
// markup gives a meaning, tab and LF.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '&' && c != '<' && c != '>';
  plain['\t'] = plain['\n'] = true;
  return plain;
}();

// Whether any of the eight bytes of `word` may not stand as it is: a byte of
// 0x80 or more, below 0x20, or one of & < > (< and > differ in one bit). A
// byte after one that does may be taken for one too, which only costs time.
bool mayNeedEscaping(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t ampersand = word ^ (kOnes * '&');
  const std::uint64_t angle = (word | (kOnes * 2)) ^ (kOnes * '>');
  return (((word - kOnes * 0x20) | word | ((ampersand - kOnes) & ~ampersand) | ((angle - kOnes) & ~angle)) &
          (kOnes * 0x80)) != 0;
}

// A literal's bytes at `at`, whose room the caller made.
template <std::size_t N>
char* put(char* at, const char (&literal)[N]) {
  std::memcpy(at, literal, N - 1);
  return at + N - 1;
}

// The room of a scalar's element after its key: <integer>, the longest
// number, </integer> and the line's end, and the like.
constexpr std::size_t kScalarRoom = 64;
// The room of a line's indentation is made eight tabs at a time.
constexpr std::size_t kTabStep = 8;
// The bytes of a short key's markup moved at once.
constexpr std::size_t kKeyMove = 32;

// The player's base64: lines of 72 characters.
constexpr std::size_t kDataLineBytes = 54;

}  // namespace

void XmlWriter::beginDocument() {
  out_.append(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n");
}

void XmlWriter::endDocument() { out_.append("</plist>\n"); }

// <key>...</key> of `key` into `xml`, and its length; `xml` is left at
// least kKeyMove long, zeros after the markup.
std::size_t XmlWriter::markKey(std::string_view key, std::string& xml) {
  xml.assign(sizeof "<key></key>" + kMostPerByte * key.size() + kKeyMove, '\0');
  char* at = put(xml.data(), "<key>");
  std::size_t i = 0;
  at = escape(at, key, i, key.size());
  at = put(at, "</key>");
  const auto bytes = static_cast<std::size_t>(at - xml.data());
  xml.resize(std::max(bytes, kKeyMove));
  return bytes;
}

// The markup of the pending key, made when it is not at hand.
std::string_view XmlWriter::newKeyMarkup() {
  // The keys an entry repeats come early in a document, so low ids suffice;
  // a cache of every id would grow with a document of many distinct keys.
  constexpr std::uint32_t kCachedKeys = 4096;
  if (pendingKeyId_ == 0 || pendingKeyId_ >= kCachedKeys) {
    const std::size_t bytes = markKey(pendingKey_, scalar_);
    return {scalar_.data(), bytes};
  }
  if (pendingKeyId_ >= keys_.size()) keys_.resize(pendingKeyId_ + 1);
  WrittenKey& written = keys_[pendingKeyId_];
  bool replacedBefore = replaced_;
  replaced_ = false;
  written.text = pendingKey_;
  written.bytes = markKey(pendingKey_, written.xml);
  written.replaced = replaced_;
  replaced_ = replacedBefore || written.replaced;
  return {written.xml.data(), written.bytes};
}

// The line's indentation and the pending key, made in place with room for
// `valueBytes` (at most the block's size less kScalarRoom) after them: one
// check of the block's room for a whole line. Tabs go eight at a time and a
// key in one move of kKeyMove bytes, past their end into room that what
// follows writes over.
char* XmlWriter::startLine(std::size_t valueBytes) {
  static constexpr char kTabs[] = "\t\t\t\t\t\t\t\t";
  static_assert(sizeof kTabs - 1 == kTabStep);
  static constexpr char kNoKey[kKeyMove] = {};
  std::string_view key(kNoKey, 0);
  if (keyPending_) {
    keyPending_ = false;
    // Id 0 has no markup kept, so its entry stays unmade; the text tells one
    // document's key from another's under the same id.
    const WrittenKey* written = pendingKeyId_ < keys_.size() ? &keys_[pendingKeyId_] : nullptr;
    if (written != nullptr && !written->xml.empty() && written->text == pendingKey_) {
      replaced_ |= written->replaced;
      key = {written->xml.data(), written->bytes};
    } else {
      key = newKeyMarkup();
    }
  }
  const std::size_t depth = open_.size();
  const std::size_t lineBytes = depth + kTabStep + key.size() + kKeyMove + valueBytes;
  if (lineBytes > out_.capacity()) [[unlikely]] {
    return startLineInPieces(key, valueBytes);
  }
  char* at = out_.room(lineBytes);
  for (std::size_t tabs = 0; tabs < depth; tabs += kTabStep) std::memcpy(at + tabs, kTabs, kTabStep);
  at += depth;
  // Most keys' markup is that short; a call to memcpy per line cost more.
  if (key.size() <= kKeyMove)
    std::memcpy(at, key.data(), kKeyMove);
  else
    std::memcpy(at, key.data(), key.size());
  return at + key.size();
}

// Deep nesting or a long key: the line goes in pieces.
char* XmlWriter::startLineInPieces(std::string_view key, std::size_t valueBytes) {
  static constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t";
  for (std::size_t tabs = 0; tabs < open_.size(); tabs += kTabs.size()) {
    out_.append(kTabs.substr(0, open_.size() - tabs));
  }
  out_.append(key);
  return out_.room(valueBytes);
}

// Escapes text[i, stop) to `at`, which has room for kMostPerByte bytes a
// byte of it, and moves `i` past it: a character that starts before `stop`
// is taken whole.
char* XmlWriter::escape(char* at, std::string_view text, std::size_t& i, std::size_t stop) {
  while (i < stop) {
    // Most texts need no escaping: eight bytes a step, copied as they are
    // scanned.
    for (std::uint64_t word; i + sizeof word <= stop; i += sizeof word, at += sizeof word) {
      std::memcpy(&word, text.data() + i, sizeof word);
      if (mayNeedEscaping(word)) break;
      std::memcpy(at, &word, sizeof word);
    }
    for (; i < stop && kPlain[static_cast<unsigned char>(text[i])]; ++i) *at++ = text[i];
    if (i == stop) break;
    if (const char* reference = referenceFor(text[i])) {
      std::memcpy(at, reference, kReferenceChars);
      at += kReferenceChars;
      ++i;
      continue;
    }
    Character character = characterAt(text, i);
    if (character.carried) {
      std::memcpy(at, text.data() + i, character.length);
      at += character.length;
    } else {
      at = put(at, kReplacement);
      replaced_ = true;
    }
    i += character.length;
  }
  return at;
}

void XmlWriter::text(std::string_view text) {
  // Escaped a piece at a time, each in room made once; a piece small beside
  // the block, so that the room seldom hands on a block far from full.
  const std::size_t piece = std::min<std::size_t>(1024, (out_.capacity() - 2 * kScalarRoom) / kMostPerByte);
  std::size_t i = 0;
  char* at = startLine(kScalarRoom + kMostPerByte * std::min(piece, text.size()));
  at = put(at, "<string>");
  for (;;) {
    at = escape(at, text, i, std::min(text.size(), i + piece));
    if (i >= text.size()) break;
    out_.advance(at);
    at = out_.room(kScalarRoom + kMostPerByte * piece);
  }
  out_.advance(put(at, "</string>\n"));
}

void XmlWriter::data(std::string_view bytes) {
  if (keyPending_) out_.advance(put(startLine(1), "\n"));
  out_.advance(put(startLine(kScalarRoom), "<data>\n"));
  for (std::size_t at = 0; at < bytes.size(); at += kDataLineBytes) {
    scalar_.clear();
    appendBase64(scalar_, bytes.substr(at, kDataLineBytes));
    scalar_ += '\n';
    char* line = startLine(scalar_.size());
    std::memcpy(line, scalar_.data(), scalar_.size());
    out_.advance(line + scalar_.size());
  }
  out_.advance(put(startLine(kScalarRoom), "</data>\n"));
}

void XmlWriter::scalar(Value value) {
  // Kind by kind, the most common first: is() reads the value inline, where
  // kind() is a call.
  char* at;
  if (value.is(Kind::Integer)) {
    at = put(startLine(kScalarRoom), "<integer>");
    at = writeInteger(at, value.integer(), value.isUnsigned());
    at = put(at, "</integer>\n");
  } else if (value.is(Kind::Text)) {
    text(*value.text());
    return;
  } else if (value.is(Kind::Date)) {
    // Made first: a date without a text is left out with its key.
    char date[kDateChars];
    if (writeDate(date, value.date()) == nullptr) {
      keyPending_ = false;
      dropped_ = true;
      return;
    }
    at = put(startLine(kScalarRoom), "<date>");
    std::memcpy(at, date, kDateChars);
    at = put(at + kDateChars, "</date>\n");
  } else if (value.is(Kind::Boolean)) {
    at = startLine(kScalarRoom);
    at = value.boolValue() ? put(at, "<true/>\n") : put(at, "<false/>\n");
  } else if (value.is(Kind::Real)) {
    at = put(startLine(kScalarRoom), "<real>");
    at = writeShortestReal(at, value.real());
    at = put(at, "</real>\n");
  } else if (value.is(Kind::Data)) {
    data(value.data());
    return;
  } else {
    return;
  }
  out_.advance(at);
}

// A scalar stands on its key's line; a container or data block starts on the
// next one, as the player writes them.
void XmlWriter::beginContainer(bool dictionary) {
  if (keyPending_) out_.advance(put(startLine(1), "\n"));
  char* at = startLine(kScalarRoom);
  out_.advance(dictionary ? put(at, "<dict>\n") : put(at, "<array>\n"));
  open_.push_back(dictionary);
}

void XmlWriter::beginDictionary() { beginContainer(true); }
void XmlWriter::beginArray() { beginContainer(false); }

void XmlWriter::end() {
  bool dictionary = open_.back() != 0;
  open_.pop_back();
  char* at = startLine(kScalarRoom);
  out_.advance(dictionary ? put(at, "</dict>\n") : put(at, "</array>\n"));
}

void XmlWriter::value(Value value) {
  if (value.isNothing()) {
    keyPending_ = false;
    return;
  }
  // Most values are scalars, which need no walk.
  if (!value.is(Kind::Dictionary) && !value.is(Kind::Array)) {
    scalar(value);
    return;
  }
  walk_.clear();
  for (;;) {
    if (value.is(Kind::Dictionary) || value.is(Kind::Array)) {
      bool dictionary = value.is(Kind::Dictionary);
      beginContainer(dictionary);
      walk_.push_back(Level{value.begin(), value.end(), dictionary});
    } else {
      scalar(value);
    }
    // Climb to the next value to write, closing finished containers.
    for (;;) {
      if (walk_.empty()) return;
      Level& level = walk_.back();
      if (level.next == level.end) {
        end();
        walk_.pop_back();
        continue;
      }
      Value::Entry entry = *level.next;
      ++level.next;
      if (level.dictionary) key(entry.key, entry.value.keyId());
      value = entry.value;
      break;
    }
  }
}

bool XmlWriter::replacedCharacters() {
  bool replaced = replaced_;
  replaced_ = false;
  return replaced;
}

bool XmlWriter::droppedDates() {
  bool dropped = dropped_;
  dropped_ = false;
  return dropped;
}

}  // namespace plist
