// Reads the XML format of a property list in one pass over bytes that are all
// in memory, filing each value with the document builder as it is met. The
// exporter writes every file one way (plain tags, tab indentation, one key
// and value a line), so that way is matched directly and every other
// spelling falls back to the general reading of the markup: both end in the
// same checks, and in the same document for the same content.
#include "plist/plist_xml_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "plist/plist_builder.h"
#include "plist/plist_scalar_text.h"
#include "plist/utf16.h"
#include "plist/xml_part_plan.h"
#include "plist/xml_parts.h"
#include "plist/xml_scanner.h"

namespace plist {

namespace {

using namespace xml;

class XmlReader final : public PartReader {
 public:
  // The whole document; `parts`, when given, are read at once by other
  // threads, and taken in where the reading reaches them.
  XmlReader(std::string_view bytes, bool transcoded, const ConsumedHook& consumed, PartsReading* parts = nullptr,
            std::shared_ptr<SpanTable> spans = nullptr)
      : begin_(bytes.data()),
        p_(bytes.data()),
        end_(bytes.data() + bytes.size()),
        transcoded_(transcoded),
        consumed_(consumed),
        builder_(bytes.size(), std::move(spans)),
        parts_(parts) {
    scheduleRelease();
    scheduleCheckpoint();
  }

  // A part: read from its start, inside the container it guesses, to where
  // the next part starts or that container ends.
  XmlReader(std::string_view bytes, Part& part, const XmlReading& how, std::shared_ptr<SpanTable> spans);

  ParseOutcome run() {
    if (document()) return ParseOutcome{builder_.finish(), ReadError::None, 0};
    return ParseOutcome{nullptr, error_, static_cast<std::size_t>(errorAt_ - begin_)};
  }
  // Whether the parts came to nothing that holds: the document must be read
  // again in one part.
  bool restarted() const { return restart_; }

  void readPart();
  DocumentBuilder& builder() override { return builder_; }

 private:
  static constexpr std::size_t kReleaseStep = std::size_t{2} << 20;
  // A part may always hold this much: the arena of a small one is mostly its
  // first chunks.
  static constexpr std::size_t kPartHoldsAtLeast = std::size_t{16} << 20;

  // The plist element, which may only hold the root. The containers inside
  // it, and the key that waits for its value, are the builder's to track.
  enum class PlistElement : std::uint8_t { Absent, Open, HoldingValue, Closed };

  // The element the innermost closing tag must close, or Unknown.
  Element openElement() const {
    if (builder_.containerOpen()) return builder_.inDictionary() ? Element::Dict : Element::Array;
    if (plist_ == PlistElement::Open || plist_ == PlistElement::HoldingValue) return Element::Plist;
    return Element::Unknown;
  }

  // Input that ends too soon is reported where it ends, whatever was being read.
  bool fail(ReadError error, const char* at) {
    error_ = error;
    errorAt_ = error == ReadError::UnexpectedEnd ? end_ : at;
    return false;
  }

  bool document() {
    if (startsWith(p_, end_, "\xEF\xBB\xBF")) p_ += 3;
    if (p_ == end_) return fail(ReadError::EmptyDocument, p_);
    if (endsInside(p_, end_, "\xEF\xBB\xBF")) return fail(ReadError::UnexpectedEnd, p_);
    if (!prolog()) return false;
    if (!values()) return false;
    return epilogue();
  }

  void skipSpace() {
    const char* p = indentationEnd(p_, end_);
    while (p != end_ && hasClass(*p, kSpace)) ++p;
    p_ = p;
  }

  bool skipComment() {
    const char* close = find(p_ + 4, end_, "-->");
    if (close == end_) return fail(ReadError::UnexpectedEnd, p_);
    p_ = close + 3;
    return true;
  }

  bool skipProcessingInstruction() {
    const char* close = find(p_ + 2, end_, "?>");
    if (close == end_) return fail(ReadError::UnexpectedEnd, p_);
    p_ = close + 2;
    return true;
  }

  bool xmlDeclaration() {
    const char* start = p_;
    if (!skipProcessingInstruction()) return false;
    std::string_view decl(start, static_cast<std::size_t>(p_ - start));
    std::size_t encoding = decl.find("encoding");
    if (encoding == std::string_view::npos) return true;
    std::size_t i = encoding + 8;
    while (i < decl.size() && isSpace(decl[i])) ++i;
    if (i >= decl.size() || decl[i] != '=') return fail(ReadError::MalformedMarkup, start + encoding);
    ++i;
    while (i < decl.size() && isSpace(decl[i])) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\''))
      return fail(ReadError::MalformedMarkup, start + encoding);
    std::size_t close = decl.find(decl[i], i + 1);
    if (close == std::string_view::npos) return fail(ReadError::MalformedMarkup, start + encoding);
    std::string name(decl.substr(i + 1, close - i - 1));
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    bool utf8 = name == "UTF-8" || name == "UTF8" || name == "US-ASCII" || name == "ASCII";
    bool utf16 = name == "UTF-16" || name == "UTF-16LE" || name == "UTF-16BE";
    if (utf8 || (transcoded_ && utf16)) return true;
    return fail(ReadError::UnsupportedEncoding, start + i + 1);
  }

  bool skipDoctype() {
    p_ += 9;  // <!DOCTYPE
    bool subset = false;
    while (p_ != end_) {
      char c = *p_;
      if (c == '"' || c == '\'') {
        const char* close = static_cast<const char*>(std::memchr(p_ + 1, c, static_cast<std::size_t>(end_ - p_ - 1)));
        if (close == nullptr) break;
        p_ = close + 1;
      } else if (subset && startsWith(p_, end_, "<!--")) {
        if (!skipComment()) return false;
      } else if (c == '[' && !subset) {
        subset = true;
        ++p_;
      } else if (c == ']' && subset) {
        subset = false;
        ++p_;
      } else if (c == '>' && !subset) {
        ++p_;
        return true;
      } else {
        ++p_;
      }
    }
    return fail(ReadError::UnexpectedEnd, p_);
  }

  bool prolog() {
    skipSpace();
    if (startsWith(p_, end_, "<?xml") && p_ + 5 < end_ && isSpace(p_[5])) {
      if (!xmlDeclaration()) return false;
    }
    bool doctype = false;
    for (;;) {
      skipSpace();
      if (startsWith(p_, end_, "<!--")) {
        if (!skipComment()) return false;
      } else if (startsWith(p_, end_, "<?")) {
        if (!skipProcessingInstruction()) return false;
      } else if (!doctype && startsWith(p_, end_, "<!DOCTYPE")) {
        if (!skipDoctype()) return false;
        doctype = true;
      } else {
        break;
      }
    }
    if (p_ == end_ || (!doctype && endsInside(p_, end_, "<!DOCTYPE"))) return fail(ReadError::UnexpectedEnd, p_);
    if (*p_ != '<') return fail(*p_ == '\0' ? ReadError::NulCharacter : ReadError::UnexpectedText, p_);
    return true;
  }

  // White space, comments and processing instructions between elements.
  bool skipBetweenElements(ReadError onText) {
    for (;;) {
      skipSpace();
      if (p_ == end_) return true;
      if (*p_ != '<') return fail(*p_ == '\0' ? ReadError::NulCharacter : onText, p_);
      if (p_ + 1 == end_ || endsInside(p_, end_, "<!--")) return fail(ReadError::UnexpectedEnd, p_);
      if (p_[1] != '!' && p_[1] != '?') return true;
      if (startsWith(p_, end_, "<!--")) {
        if (!skipComment()) return false;
      } else if (startsWith(p_, end_, "<?")) {
        if (!skipProcessingInstruction()) return false;
      } else if (startsWith(p_, end_, "<!")) {
        return fail(onText == ReadError::UnexpectedText ? ReadError::MalformedMarkup : onText, p_);
      } else {
        return true;
      }
    }
  }

  bool epilogue() {
    if (!skipBetweenElements(ReadError::ContentAfterRoot)) return false;
    if (p_ != end_) return fail(ReadError::ContentAfterRoot, p_);
    return true;
  }

  // Reads a tag name at p_ and moves past it.
  std::string_view tagName() {
    const char* start = p_;
    while (p_ != end_ && !hasClass(*p_, kNameEnd)) ++p_;
    return std::string_view(start, static_cast<std::size_t>(p_ - start));
  }

  // After the name of a start tag: attributes, read and ignored, then '>' or '/>'.
  bool tagEnd(const char* tagStart, bool& selfClosing) {
    for (;;) {
      skipSpace();
      if (p_ == end_) return fail(ReadError::UnexpectedEnd, tagStart);
      if (*p_ == '>') {
        ++p_;
        selfClosing = false;
        return true;
      }
      if (*p_ == '/') {
        if (p_ + 1 == end_) return fail(ReadError::UnexpectedEnd, p_);
        if (p_[1] != '>') return fail(ReadError::MalformedMarkup, p_);
        p_ += 2;
        selfClosing = true;
        return true;
      }
      if (!skipAttribute()) return false;
    }
  }

  // name = "value"
  bool skipAttribute() {
    const char* nameStart = p_;
    while (p_ != end_ && !isSpace(*p_) && *p_ != '=' && *p_ != '>' && *p_ != '/') ++p_;
    if (p_ == nameStart) return fail(ReadError::MalformedMarkup, p_);
    skipSpace();
    if (p_ == end_) return fail(ReadError::UnexpectedEnd, p_);
    if (*p_ != '=') return fail(ReadError::MalformedMarkup, p_);
    ++p_;
    skipSpace();
    if (p_ == end_) return fail(ReadError::UnexpectedEnd, p_);
    if (*p_ != '"' && *p_ != '\'') return fail(ReadError::MalformedMarkup, p_);
    const char* close = static_cast<const char*>(std::memchr(p_ + 1, *p_, static_cast<std::size_t>(end_ - p_ - 1)));
    if (close == nullptr) return fail(ReadError::UnexpectedEnd, p_);
    p_ = close + 1;
    return true;
  }

  // The character data of a leaf element, up to and past its closing tag.
  // Plain content (no references, markup or carriage returns) comes back as
  // a view of the input; other content is decoded by decodeText().
  struct Content {
    std::string_view raw;
    bool verbatim;  // no references, markup or carriage returns: read as it stands
  };

  // The leaf readers below are inlined into the loops that call them: with
  // the element often a constant there, the closing tag to match is known
  // where it is compiled.
  [[gnu::always_inline]] bool leafContent(Element element, const char* tagStart, Content& content) {
    const char* s = findSpecialByte(p_, end_);
    if (static_cast<std::size_t>(end_ - s) >= kPlainTagRoom) {
      if (std::size_t length = plainCloseTag(s, element)) {
        content = Content{std::string_view(p_, static_cast<std::size_t>(s - p_)), true};
        p_ = s + length;
        return true;
      }
    }
    return markedUpContent(element, tagStart, s, content);
  }

  // Content with references, markup, CR or NUL in it, the first of them at s.
  [[gnu::noinline]] bool markedUpContent(Element element, const char* tagStart, const char* s, Content& content) {
    const char* start = p_;
    unsigned seen = 0;
    for (;;) {
      s = findSpecialByte(s, end_);
      while (s != end_ && *s != '<') {
        seen |= kByteClass[static_cast<unsigned char>(*s)];
        s = findSpecialByte(s + 1, end_);
      }
      if (s == end_) return fail(ReadError::UnexpectedEnd, tagStart);
      if (s + 1 < end_ && s[1] == '/') break;
      seen |= kNeedsDecoding;
      s = pastMarkupInText(s, seen);
      if (s == nullptr) return false;
    }
    content.raw = std::string_view(start, static_cast<std::size_t>(s - start));
    p_ = s;
    Element closed;
    if (!closeTag(element, closed)) return fail(p_ == end_ ? ReadError::UnexpectedEnd : ReadError::MismatchedTag, s);
    if (closed != element) return fail(ReadError::MismatchedTag, s);
    if (seen & kNul) {
      const void* nul = std::memchr(content.raw.data(), '\0', content.raw.size());
      return fail(ReadError::NulCharacter, static_cast<const char*>(nul));
    }
    content.verbatim = (seen & kNeedsDecoding) == 0;
    return true;
  }

  // Past the CDATA section, comment or processing instruction at `lt` inside
  // a leaf's content, a NUL in it added to `seen`; null when it is refused.
  const char* pastMarkupInText(const char* lt, unsigned& seen) {
    if (endsInside(lt, end_, "<![CDATA[") || endsInside(lt, end_, "<!--")) {
      return fail(ReadError::UnexpectedEnd, lt), nullptr;
    }
    const char* close = nullptr;
    if (startsWith(lt, end_, "<![CDATA[")) {
      close = find(lt + 9, end_, "]]>");
      if (close != end_) close += 3;
    } else if (startsWith(lt, end_, "<!--")) {
      close = find(lt + 4, end_, "-->");
      if (close != end_) close += 3;
    } else if (startsWith(lt, end_, "<?")) {
      close = find(lt + 2, end_, "?>");
      if (close != end_) close += 2;
    } else {
      return fail(ReadError::ElementInText, lt), nullptr;
    }
    if (close == end_) return fail(ReadError::UnexpectedEnd, lt), nullptr;
    if (std::memchr(lt, '\0', static_cast<std::size_t>(close - lt)) != nullptr) seen |= kNul;
    return close;
  }

  // Decodes `raw` into `out`, which has room for raw.size() bytes (decoding
  // never lengthens), and returns the end of what it wrote.
  char* decodeText(std::string_view raw, char* out) {
    const char* p = raw.data();
    const char* end = p + raw.size();
    // A high surrogate of a character reference, waiting for the low one.
    std::uint32_t highSurrogate = 0;
    while (p != end) {
      if (*p == '&') {
        p = decodeReference(p, end, out, highSurrogate);
        if (p == nullptr) return nullptr;
        continue;
      }
      out = flushSurrogate(out, highSurrogate);
      if (*p == '<') {
        p = decodeMarkupInText(p, end, out);
        continue;
      }
      // Character data, up to the next reference or markup.
      const char* stop = p;
      while (stop != end && *stop != '&' && *stop != '<') ++stop;
      out = copyNormalisingNewlines(p, stop, out);
      p = stop;
    }
    return flushSurrogate(out, highSurrogate);
  }

  // Decodes the reference that starts at `p` into `out`, and returns where
  // it ends, or null when it is refused.
  const char* decodeReference(const char* p, const char* end, char*& out, std::uint32_t& highSurrogate) {
    const char* semi = static_cast<const char*>(std::memchr(p, ';', static_cast<std::size_t>(end - p)));
    if (semi == nullptr || semi == p + 1) return fail(ReadError::MalformedEntity, p), nullptr;
    std::string_view name(p + 1, static_cast<std::size_t>(semi - p - 1));
    if (name[0] == '#') {
      std::uint32_t cp = 0;
      if (!characterReference(name.substr(1), cp)) return fail(ReadError::InvalidCharacterReference, p), nullptr;
      out = putReferencedCharacter(out, cp, highSurrogate);
      return semi + 1;
    }
    out = flushSurrogate(out, highSurrogate);
    const char decoded = predefinedEntity(name);
    if (decoded == '\0') {
      const bool malformed = name.find_first_of(" \t\n\r<&") != std::string_view::npos;
      return fail(malformed ? ReadError::MalformedEntity : ReadError::UnknownEntity, p), nullptr;
    }
    *out++ = decoded;
    return semi + 1;
  }

  // A character reference's code point: the halves of a surrogate pair, each
  // a reference of its own, make one character; a half alone is U+FFFD.
  static char* putReferencedCharacter(char* out, std::uint32_t cp, std::uint32_t& highSurrogate) {
    const bool low = cp >= 0xDC00 && cp <= 0xDFFF;
    if (low && highSurrogate != 0) {
      out = putUtf8(out, 0x10000 + ((highSurrogate - 0xD800) << 10) + (cp - 0xDC00));
      highSurrogate = 0;
      return out;
    }
    out = flushSurrogate(out, highSurrogate);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      highSurrogate = cp;
      return out;
    }
    return putUtf8(out, low ? 0xFFFD : cp);
  }

  static char* flushSurrogate(char* out, std::uint32_t& highSurrogate) {
    if (highSurrogate != 0) out = putUtf8(out, 0xFFFD);
    highSurrogate = 0;
    return out;
  }

  // The character of one of XML's five entities, or NUL for another name.
  static char predefinedEntity(std::string_view name) {
    if (name == "amp") return '&';
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    return '\0';
  }

  // The CDATA section, comment or processing instruction at `p`, which
  // markedUpContent() found closed: a section's text goes to `out`. Returns
  // where it ends.
  static const char* decodeMarkupInText(const char* p, const char* end, char*& out) {
    if (startsWith(p, end, "<![CDATA[")) {
      const char* close = find(p + 9, end, "]]>");
      out = copyNormalisingNewlines(p + 9, close, out);
      return close + 3;
    }
    if (startsWith(p, end, "<!--")) return find(p + 4, end, "-->") + 3;
    return find(p + 2, end, "?>") + 2;
  }

  // The one place where line ends are normalised: CR LF and a lone CR read as LF.
  static char* copyNormalisingNewlines(const char* p, const char* end, char* out) {
    while (p != end) {
      if (*p == '\r') {
        *out++ = '\n';
        ++p;
        if (p != end && *p == '\n') ++p;
      } else {
        *out++ = *p++;
      }
    }
    return out;
  }

  static bool characterReference(std::string_view digits, std::uint32_t& cp) {
    int base = 10;
    if (!digits.empty() && digits[0] == 'x') {
      base = 16;
      digits.remove_prefix(1);
    }
    if (digits.empty()) return false;
    std::uint64_t value = 0;
    for (char c : digits) {
      int d = digitValue(c, base);
      if (d < 0) return false;
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      if (value > 0x10FFFF) return false;
    }
    if (value == 0) return false;
    cp = static_cast<std::uint32_t>(value);
    return true;
  }

  // Content as text: a view of the input when verbatim, else decoded into scratch_.
  bool contentText(const Content& content, std::string_view& text) {
    if (content.verbatim) {
      text = content.raw;
      return true;
    }
    scratch_.resize(content.raw.size());
    char* stop = decodeText(content.raw, scratch_.data());
    if (stop == nullptr) return false;
    text = std::string_view(scratch_.data(), static_cast<std::size_t>(stop - scratch_.data()));
    return true;
  }

  bool stringValue(const Content& content, const char* tagStart) {
    if (content.raw.size() > std::numeric_limits<std::uint32_t>::max()) return fail(ReadError::TooLarge, tagStart);
    if (content.verbatim) {
      builder_.text(content.raw);
      return true;
    }
    char* bytes = builder_.reserveText(content.raw.size());
    char* stop = decodeText(content.raw, bytes);
    if (stop == nullptr) return false;
    builder_.commitText(static_cast<std::size_t>(stop - bytes));
    return true;
  }

  bool scalarValue(Element element, const Content& content, const char* tagStart) {
    std::string_view text;
    if (!contentText(content, text)) return false;
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) return fail(ReadError::TooLarge, tagStart);
    ReadError error = ReadError::None;
    switch (element) {
      case Element::Integer: {
        ScalarInteger integer;
        error = readInteger(text, integer);
        if (error == ReadError::None)
          integer.isUnsigned ? builder_.unsignedInteger(static_cast<std::uint64_t>(integer.value))
                             : builder_.integer(integer.value);
        break;
      }
      case Element::Real: {
        double value;
        error = readReal(text, number_, value);
        if (error == ReadError::None) builder_.real(value);
        break;
      }
      case Element::Date: {
        double seconds;
        error = readDate(text, seconds);
        if (error == ReadError::None) builder_.date(seconds);
        break;
      }
      case Element::Data: {
        std::size_t length = 0;
        error = readBase64(text, builder_.reserveData(base64Room(text)), length);
        if (error == ReadError::None) builder_.commitData(length);
        break;
      }
      case Element::True:
      case Element::False:
        if (!trimSpace(text).empty())
          error = ReadError::NonEmptyBoolean;
        else
          builder_.boolean(element == Element::True);
        break;
      default:
        break;
    }
    if (error != ReadError::None) return fail(error, tagStart);
    return true;
  }

  // After a value: whether it completed the root.
  bool rootComplete() {
    if (builder_.containerOpen()) return false;
    if (plist_ == PlistElement::Open) {
      plist_ = PlistElement::HoldingValue;
      return false;
    }
    return plist_ != PlistElement::HoldingValue;
  }

  // Where the reading stands after an element's tag and what it read of the
  // element: it reads on, it is done (the root or the part is whole), or it
  // failed.
  enum class Step : std::uint8_t { Next, Done, Failed };

  bool values() {
    for (;;) {
      if (!skipBetweenElements(ReadError::UnexpectedText)) return false;
      if (p_ == end_) return fail(ReadError::UnexpectedEnd, p_);
      if (p_ >= nextCheckpoint_) {
        Turn turn = checkpoint();
        if (turn == Turn::Failed) return false;
        if (turn == Turn::Stopped) return true;
        if (turn == Turn::Moved) continue;
      }
      const Step step = p_ + 1 < end_ && p_[1] == '/' ? elementEnd() : elementStart();
      if (step != Step::Next) return step == Step::Done;
    }
  }

  // The closing tag at p_: of the open container, or where a part ends.
  Step elementEnd() {
    const char* tagStart = p_;
    if (part_ != nullptr && builder_.depth() == 1) return stopPart(!builder_.keyPending()), Step::Done;
    if (!closeContainer(tagStart)) return Step::Failed;
    return afterValue();
  }

  // The start tag at p_: a key with the entries after it, a container
  // opened, or a leaf read whole.
  Step elementStart() {
    const char* tagStart = p_;
    Element element;
    bool selfClosing = false;
    if (!startTag(element, selfClosing) || !valueAllowedHere(element, tagStart)) return Step::Failed;
    if (element == Element::Key) return key(tagStart, selfClosing) && entriesAfterKey() ? Step::Next : Step::Failed;
    if (isLeaf(element)) return leaf(element, tagStart, selfClosing) ? afterValue() : Step::Failed;
    return containerStart(element, tagStart, selfClosing);
  }

  // A dictionary, an array or the plist element opened; an empty dictionary
  // or array whole.
  Step containerStart(Element element, const char* tagStart, bool selfClosing) {
    if (element == Element::Plist) {
      if (selfClosing) return fail(ReadError::EmptyPlist, tagStart), Step::Failed;
      plist_ = PlistElement::Open;
      return Step::Next;
    }
    element == Element::Dict ? builder_.beginDictionary() : builder_.beginArray();
    if (!selfClosing) return Step::Next;
    builder_.endContainer();
    return afterValue();
  }

  Step afterValue() { return rootComplete() ? Step::Done : Step::Next; }

  // The exporter writes a dictionary as entries `<key>K</key><T>V</T>`, one a
  // line. While they keep that shape, a leaf right after its key and the next
  // key after the white space are read here, without the checks of what may
  // stand between and where, which such a run cannot fail.
  bool entriesAfterKey() {
    for (;;) {
      if (static_cast<std::size_t>(end_ - p_) < kPlainTagRoom) return true;
      const char* tagStart = p_;
      PlainTag tag = plainStartTag(p_);
      if (!isLeaf(tag.element)) return true;
      p_ += tag.length;
      if (!leaf(tag.element, tagStart, tag.selfClosing)) return false;
      skipSpace();
      if (static_cast<std::size_t>(end_ - p_) < kPlainTagRoom || !holds(p_, "<key>") || p_ >= nextCheckpoint_)
        return true;
      tagStart = p_;
      p_ += 5;
      if (!key(tagStart, false)) return false;
    }
  }

  static bool isLeaf(Element element) { return element >= Element::String && element <= Element::Data; }

  // Reads a leaf value whose start tag is behind p_, up to and past its closing tag.
  [[gnu::always_inline]] bool leaf(Element element, const char* tagStart, bool selfClosing) {
    Content content{std::string_view(), true};
    if (!selfClosing && !leafContent(element, tagStart, content)) return false;
    return element == Element::String ? stringValue(content, tagStart) : scalarValue(element, content, tagStart);
  }

  // Reads the key whose start tag is behind p_. Dictionaries of one kind list
  // their keys in one order, so the text is first matched against the key
  // the builder foresees, which spares the key table its lookup.
  [[gnu::always_inline]] bool key(const char* tagStart, bool selfClosing) {
    std::string_view foreseen = builder_.foreseenKey();
    if (!selfClosing && foreseen.data() != nullptr &&
        static_cast<std::size_t>(end_ - p_) >= foreseen.size() + kPlainTagRoom) {
      const char* lt = p_ + foreseen.size();
      std::size_t length = 0;
      if (sameBytes(p_, foreseen.data(), foreseen.size()) && (length = plainCloseTag(lt, Element::Key)) != 0) {
        p_ = lt + length;
        builder_.takeForeseenKey();
        return true;
      }
    }
    Content content{std::string_view(), true};
    if (!selfClosing && !leafContent(Element::Key, tagStart, content)) return false;
    std::string_view text;
    if (!contentText(content, text)) return false;
    if (!builder_.key(text)) return fail(ReadError::TooManyKeys, tagStart);
    return true;
  }

  // Reads the start tag at p_ and moves past it.
  bool startTag(Element& element, bool& selfClosing) {
    const char* tagStart = p_;
    if (static_cast<std::size_t>(end_ - p_) >= kPlainTagRoom) {
      PlainTag tag = plainStartTag(p_);
      if (tag.element != Element::Unknown) {
        element = tag.element;
        selfClosing = tag.selfClosing;
        p_ += tag.length;
        return true;
      }
    }
    ++p_;
    std::string_view name = tagName();
    if (p_ == end_) return fail(ReadError::UnexpectedEnd, tagStart);
    element = elementNamed(name);
    if (element == Element::Unknown)
      return fail(name.empty() ? ReadError::MalformedMarkup : ReadError::UnknownElement, tagStart);
    return tagEnd(tagStart, selfClosing);
  }

  // Checks that a value (or key) may stand here.
  bool valueAllowedHere(Element element, const char* tagStart) {
    if (element == Element::Plist) {
      if (builder_.containerOpen() || rootSeen_) return fail(ReadError::MisplacedPlist, tagStart);
      rootSeen_ = true;
      return true;
    }
    rootSeen_ = true;
    if (builder_.inDictionary()) {
      if (element == Element::Key) return builder_.keyPending() ? fail(ReadError::KeyWithoutValue, tagStart) : true;
      return builder_.keyPending() ? true : fail(ReadError::ValueWithoutKey, tagStart);
    }
    if (element == Element::Key) return fail(ReadError::KeyOutsideDictionary, tagStart);
    if (!builder_.containerOpen() && plist_ == PlistElement::HoldingValue) return fail(ReadError::ExtraValue, tagStart);
    return true;
  }

  bool closeContainer(const char* tagStart) {
    const Element open = openElement();
    Element element;
    if (!closeTag(open, element)) return fail(p_ == end_ ? ReadError::UnexpectedEnd : ReadError::MalformedMarkup, p_);
    if (open == Element::Unknown || element != open) return fail(ReadError::MismatchedTag, tagStart);
    if (open == Element::Plist) {
      if (plist_ != PlistElement::HoldingValue) return fail(ReadError::EmptyPlist, tagStart);
      plist_ = PlistElement::Closed;
      return true;
    }
    if (builder_.keyPending()) return fail(ReadError::KeyWithoutValue, tagStart);
    builder_.endContainer();
    return true;
  }

  // Reads the closing tag at p_: the element it closes, and whether it ends in
  // its '>' (p_ is then past it, else where the '>' was wanted). The tag of
  // `expected` as the exporter writes it, `</name>`, is matched whole; any other
  // is read by name, with white space allowed before the '>'.
  bool closeTag(Element expected, Element& closed) {
    if (static_cast<std::size_t>(end_ - p_) >= kPlainTagRoom) {
      if (std::size_t length = plainCloseTag(p_, expected)) {
        p_ += length;
        closed = expected;
        return true;
      }
    }
    p_ += 2;
    closed = elementNamed(tagName());
    skipSpace();
    if (p_ == end_ || *p_ != '>') return false;
    ++p_;
    return true;
  }

  // What happens at an element's start once p_ reaches nextCheckpoint_.
  enum class Turn { Read, Moved, Stopped, Failed };
  Turn checkpoint() {
    Turn turn = Turn::Read;
    if (part_ != nullptr) {
      if (p_ >= stop_ || partDropped() || builder_.heldBytes() > partHoldsAtMost_) {
        return stopPart(p_ == stop_ && builder_.depth() == 1 && !builder_.keyPending()), Turn::Stopped;
      }
    } else if (parts_ != nullptr) {
      turn = takeParts();
      if (turn == Turn::Failed) return turn;
    }
    if (p_ >= nextRelease_) release();
    scheduleCheckpoint();
    return turn;
  }

  Turn takeParts();
  bool partDropped() const;
  void stopPart(bool whole);

  // Hands the bytes behind p_ to the caller's hook, and sets when to do so
  // next. Whole steps, at addresses aligned as the system's large pages: the
  // cache of a file may be mapped in those, and letting part of one go
  // splits it, under a lock the other threads' faults wait on, flushing the
  // TLB of every core the process runs on.
  void release() {
    const char* upTo = stepBefore(p_);
    if (part_ != nullptr) {
      if (upTo > partFrom_) {
        partConsumed_(partFrom_, upTo);
        partFrom_ = upTo;
      }
    } else {
      consumed_(upTo);
    }
    scheduleRelease();
  }

  static const char* stepBefore(const char* p) {
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(p) & ~(kReleaseStep - 1));
  }

  void scheduleRelease() {
    const bool hook = part_ != nullptr ? static_cast<bool>(partConsumed_) : static_cast<bool>(consumed_);
    nextRelease_ = hook && static_cast<std::size_t>(end_ - p_) > kReleaseStep ? stepBefore(p_) + kReleaseStep : end_;
  }

  void scheduleCheckpoint() { nextCheckpoint_ = std::min(nextRelease_, part_ != nullptr ? stop_ : nextPartStart()); }
  const char* nextPartStart() const;

  const char* begin_;
  const char* p_;
  const char* end_;
  // Without a hook or parts these stay at end_, which the loop never reaches
  // with an element to read.
  const char* nextRelease_ = end_;
  const char* nextCheckpoint_ = end_;
  bool transcoded_;
  bool rootSeen_ = false;
  PlistElement plist_ = PlistElement::Absent;
  const ConsumedHook& consumed_;
  DocumentBuilder builder_;
  std::string scratch_;
  std::string number_;
  ReadError error_ = ReadError::None;
  const char* errorAt_ = nullptr;
  // Reading the whole: the parts, and the next one to reach.
  PartsReading* parts_ = nullptr;
  std::size_t nextPart_ = 0;
  bool restart_ = false;
  // Reading a part: it, the bytes it has not given back since it began, and
  // where the next one starts.
  Part* part_ = nullptr;
  const char* partFrom_ = nullptr;
  const char* stop_ = nullptr;
  PartConsumedHook partConsumed_;
  // A part read ahead of the whole holds memory beside it, and the whole
  // reads the part again where its guess was wrong: past twice its bytes (a
  // library's take far less) it is left to the whole, so that a
  // document made to be guessed wrong stays within the memory of one pass
  // and the parts it holds.
  std::size_t partHoldsAtMost_ = 0;
};

const ConsumedHook kNoHook;

XmlReader::XmlReader(std::string_view bytes, Part& part, const XmlReading& how, std::shared_ptr<SpanTable> spans)
    : begin_(bytes.data()),
      p_(part.start),
      end_(bytes.data() + bytes.size()),
      transcoded_(how.transcoded),
      consumed_(kNoHook),
      builder_(static_cast<std::size_t>(part.stop - part.start), std::move(spans), true),
      part_(&part),
      partFrom_(part.start),
      stop_(part.stop),
      partConsumed_(how.partConsumed),
      partHoldsAtMost_(std::max(2 * static_cast<std::size_t>(part.stop - part.start), kPartHoldsAtLeast)) {
  // The part stands inside the root, in the container it guessed.
  rootSeen_ = true;
  plist_ = PlistElement::Open;
  part.dictionary ? builder_.beginDictionary() : builder_.beginArray();
  scheduleRelease();
  scheduleCheckpoint();
}

void XmlReader::readPart() {
  const bool read = values();
  // Done with its bytes, whether the whole takes it or reads them again,
  // and with the room its arena has left.
  if (partConsumed_) partConsumed_(partFrom_, p_);
  builder_.releaseUnused();
  if (read) return;
  part_->outcome = error_ == ReadError::TooManyKeys ? Part::Outcome::Restart : Part::Outcome::Error;
  part_->error = error_;
  part_->errorAt = errorAt_;
}

void XmlReader::stopPart(bool whole) {
  part_->outcome = whole ? Part::Outcome::Whole : Part::Outcome::Unusable;
  part_->end = p_;
}

bool XmlReader::partDropped() const {
  return part_->decision.load(std::memory_order_relaxed) == Part::Decision::Dropped;
}

const char* XmlReader::nextPartStart() const {
  return parts_ != nullptr && nextPart_ < parts_->count() ? parts_->startOf(nextPart_) : end_;
}

// Takes in the parts that start at p_, where the reading stands as each
// guessed, and drops those it passed: their bytes are read here.
XmlReader::Turn XmlReader::takeParts() {
  Turn turn = Turn::Read;
  while (nextPart_ < parts_->count() && parts_->startOf(nextPart_) <= p_) {
    if (parts_->startOf(nextPart_) < p_) {
      parts_->drop(parts_->at(nextPart_++));
      continue;
    }
    Part* read = parts_->awaitRead(nextPart_++);
    if (read == nullptr) return turn;
    Part& part = *read;
    const bool fits = builder_.containerOpen() && builder_.inDictionary() == part.dictionary && !builder_.keyPending();
    if (!fits || part.outcome == Part::Outcome::Unusable) {
      parts_->drop(part);
      return turn;
    }
    if (part.outcome == Part::Outcome::Error) {
      error_ = part.error;
      errorAt_ = part.errorAt;
      return Turn::Failed;
    }
    if (part.outcome == Part::Outcome::Restart || !builder_.takePart(part.reader->builder(), part.renamed)) {
      restart_ = true;
      return Turn::Failed;
    }
    parts_->take(part);
    p_ = part.end;
    turn = Turn::Moved;
  }
  return turn;
}

// The parts, then the whole, which takes them in; the whole alone when the
// parts come to nothing that holds.
ParseOutcome readInParts(std::string_view bytes, const XmlReading& how, const PartPlan& plan, bool& restart) {
  // Declared before the parts, so that their threads are done with the
  // document when it goes.
  std::unique_ptr<XmlReader> whole;
  ParseOutcome outcome;
  auto spans = std::make_shared<SpanTable>();
  PartsReading parts(bytes, plan, [bytes, &how, spans](Part& part) {
    auto reader = std::make_unique<XmlReader>(bytes, part, how, spans);
    reader->readPart();
    return reader;
  });
  restart = true;
  if (!parts.started()) return outcome;
  try {
    whole = std::make_unique<XmlReader>(bytes, how.transcoded, how.consumed, &parts, spans);
    outcome = whole->run();
    restart = whole->restarted();
  } catch (const std::bad_alloc&) {}
  if (parts.finish()) restart = true;
  return outcome;
}

}  // namespace

ParseOutcome readXml(std::string_view bytes, const XmlReading& how) {
  if (how.inParts) {
    const PartPlan plan = planParts(bytes);
    bool restart = false;
    if (!plan.starts.empty()) {
      ParseOutcome outcome = readInParts(bytes, how, plan, restart);
      if (!restart) return outcome;
    }
  }
  return XmlReader(bytes, how.transcoded, how.consumed).run();
}

}  // namespace plist
