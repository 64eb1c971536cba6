#include "platform/plist_xml_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/plist_scalar_text.h"

namespace plist {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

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

// What the player writes for the characters markup gives a meaning; CR as a
// reference, so that a reader's normalisation of line ends keeps it.
std::string_view referenceFor(char c) {
  switch (c) {
    case '&': return "&#38;";
    case '<': return "&#60;";
    case '>': return "&#62;";
    case '\r': return "&#13;";
    default: return {};
  }
}

// The bytes that stand as they are: printable ASCII but the three that
// markup gives a meaning, tab and LF. A table, as texts are most of a
// library's bytes.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '&' && c != '<' && c != '>';
  plain['\t'] = plain['\n'] = true;
  return plain;
}();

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

void XmlWriter::indent() {
  static constexpr std::string_view kTabs = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  for (std::size_t left = open_.size(); left > 0;) {
    std::size_t tabs = std::min(left, kTabs.size());
    out_.append(kTabs.substr(0, tabs));
    left -= tabs;
  }
}

void XmlWriter::key(std::string_view key, std::uint32_t keyId) {
  pendingKey_ = key;
  pendingKeyId_ = keyId;
  keyPending_ = true;
}

void XmlWriter::writeKey() {
  // The keys an entry repeats come early in a document, so low ids suffice;
  // a cache of every id would grow with a document of many distinct keys.
  constexpr std::uint32_t kCachedKeys = 4096;
  if (pendingKeyId_ == 0 || pendingKeyId_ >= kCachedKeys) {
    out_.append("<key>");
    escape(out_, pendingKey_);
    out_.append("</key>");
    return;
  }
  if (pendingKeyId_ >= keys_.size()) keys_.resize(pendingKeyId_ + 1);
  WrittenKey& written = keys_[pendingKeyId_];
  // The text tells one document's key from another's under the same id.
  if (written.xml.empty() || written.text != pendingKey_) {
    bool replacedBefore = replaced_;
    replaced_ = false;
    written.text = pendingKey_;
    written.xml = "<key>";
    escape(written.xml, pendingKey_);
    written.xml += "</key>";
    written.replaced = replaced_;
    replaced_ = replacedBefore;
  }
  out_.append(written.xml);
  replaced_ |= written.replaced;
}

// A scalar stands on its key's line; a container or data block starts on the
// next one, as the player writes them.
void XmlWriter::openValue(bool ownLine) {
  indent();
  if (!keyPending_) return;
  keyPending_ = false;
  writeKey();
  if (ownLine) {
    out_.append('\n');
    indent();
  }
}

template <typename Out>
void XmlWriter::escape(Out& out, std::string_view text) {
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (kPlain[static_cast<unsigned char>(text[i])]) {
      ++i;
      continue;
    }
    std::string_view written = referenceFor(text[i]);
    std::size_t length = 1;
    if (written.empty()) {
      Character character = characterAt(text, i);
      if (character.carried) {
        i += character.length;
        continue;
      }
      written = kReplacement;
      length = character.length;
      replaced_ = true;
    }
    out.append(text.substr(run, i - run));
    out.append(written);
    i += length;
    run = i;
  }
  out.append(text.substr(run));
}

void XmlWriter::text(std::string_view text) {
  openValue(false);
  out_.append("<string>");
  escape(out_, text);
  out_.append("</string>\n");
}

void XmlWriter::data(std::string_view bytes) {
  openValue(true);
  out_.append("<data>\n");
  for (std::size_t at = 0; at < bytes.size(); at += kDataLineBytes) {
    indent();
    scalar_.clear();
    appendBase64(scalar_, bytes.substr(at, kDataLineBytes));
    scalar_ += '\n';
    out_.append(scalar_);
  }
  indent();
  out_.append("</data>\n");
}

void XmlWriter::scalar(Value value) {
  // The element of a number or date whose text is in scalar_.
  auto element = [this](std::string_view open, std::string_view close) {
    openValue(false);
    out_.append(open);
    out_.append(scalar_);
    out_.append(close);
  };
  scalar_.clear();
  switch (*value.kind()) {
    case Kind::Text:
      text(*value.text());
      break;
    case Kind::Integer:
      appendInteger(scalar_, value.integer(), value.isUnsigned());
      element("<integer>", "</integer>\n");
      break;
    case Kind::Real:
      appendShortestReal(scalar_, value.real());
      element("<real>", "</real>\n");
      break;
    case Kind::Boolean:
      openValue(false);
      out_.append(value.boolValue() ? "<true/>\n" : "<false/>\n");
      break;
    case Kind::Date:
      if (appendDate(scalar_, value.date())) {
        element("<date>", "</date>\n");
      } else {
        keyPending_ = false;
        dropped_ = true;
      }
      break;
    case Kind::Data:
      data(value.data());
      break;
    case Kind::Dictionary:
    case Kind::Array:
      break;
  }
}

void XmlWriter::beginContainer(bool dictionary) {
  openValue(true);
  out_.append(dictionary ? "<dict>\n" : "<array>\n");
  open_.push_back(dictionary);
}

void XmlWriter::beginDictionary() { beginContainer(true); }
void XmlWriter::beginArray() { beginContainer(false); }

void XmlWriter::end() {
  bool dictionary = open_.back();
  open_.pop_back();
  indent();
  out_.append(dictionary ? "</dict>\n" : "</array>\n");
}

void XmlWriter::value(Value value) {
  if (value.isNothing()) {
    keyPending_ = false;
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
