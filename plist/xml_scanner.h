// The byte scanner of the XML reader: what each byte is to the markup, the
// runs of character data and indentation found a word at a time, and the
// tags the exporter writes matched whole. Inline, as the reader calls these
// for every element of a document.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plist::xml {

// The leaves, String to Data, stand together.
enum class Element : std::uint8_t { Plist, Dict, Array, Key, String, Integer, Real, True, False, Date, Data, Unknown };

inline Element elementNamed(std::string_view name) {
  switch (name.size()) {
    case 3:
      if (name == "key") return Element::Key;
      break;
    case 4:
      if (name == "dict") return Element::Dict;
      if (name == "real") return Element::Real;
      if (name == "true") return Element::True;
      if (name == "date") return Element::Date;
      if (name == "data") return Element::Data;
      break;
    case 5:
      if (name == "plist") return Element::Plist;
      if (name == "array") return Element::Array;
      if (name == "false") return Element::False;
      break;
    case 6:
      if (name == "string") return Element::String;
      break;
    case 7:
      if (name == "integer") return Element::Integer;
      break;
  }
  return Element::Unknown;
}

// How character data treats each byte: '<' ends a run, '&' and CR need decoding.
// In markup, white space and the bytes that end a name.
enum : std::uint8_t { kPlainByte = 0, kMarkup = 1, kNeedsDecoding = 2, kNul = 4, kSpace = 8, kNameEnd = 16 };
inline constexpr auto kByteClass = [] {
  std::array<std::uint8_t, 256> table{};
  table['<'] = kMarkup;
  table['&'] = kNeedsDecoding;
  table['\r'] = kNeedsDecoding | kSpace | kNameEnd;
  table[0] = kNul;
  table[' '] = table['\t'] = table['\n'] = kSpace | kNameEnd;
  table['>'] = table['/'] = kNameEnd;
  return table;
}();

inline bool hasClass(char c, std::uint8_t byteClass) {
  return (kByteClass[static_cast<unsigned char>(c)] & byteClass) != 0;
}

inline bool isSpace(char c) { return hasClass(c, kSpace); }

// The first byte in [p, end) that is '<', '&', CR or NUL, or end: where a
// run of character data that needs no decoding ends. Every leaf's content is
// scanned here, so sixteen bytes at a time where SSE2 is there.
inline const char* findSpecialByte(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128();
  for (; end - p >= 16; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lt), _mm_cmpeq_epi8(bytes, amp)),
                                   _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, nul)));
    if (int mask = _mm_movemask_epi8(special)) return p + std::countr_zero(static_cast<unsigned>(mask));
  }
#endif
  while (p != end && (kByteClass[static_cast<unsigned char>(*p)] & (kMarkup | kNeedsDecoding | kNul)) == 0) ++p;
  return p;
}

// The first byte in [p, end) that is neither tab nor line feed, or end:
// between elements the exporter writes a line feed and tabs, so eight bytes
// are looked at at a time.
inline const char* indentationEnd(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      // A tab or line feed minus a tab is 0 or 1, and borrows nothing, so the
      // lowest byte with a bit above the lowest is exactly the first other byte.
      std::uint64_t other = (word - kOnes * '\t') & (kOnes * 0xFE);
      if (other != 0) return p + (std::countr_zero(other) >> 3);
    }
  }
  while (p != end && (*p == '\t' || *p == '\n')) ++p;
  return p;
}

// Whether p starts with `text`; the caller has checked that the bytes are
// there. The length is a constant, so this compiles to a word compare or two.
template <std::size_t N>
inline bool holds(const char* p, const char (&text)[N]) {
  return std::memcmp(p, text, N - 1) == 0;
}

// Tags written plainly, `<name>`, `<name/>` or `</name>`, as the exporter
// writes every tag, are matched whole; any other spelling goes through tagName()
// and tagEnd(). Matching looks at up to kPlainTagRoom bytes.
inline constexpr std::size_t kPlainTagRoom = 10;

// Fields of full width: packed bytes make the compiler return the struct
// through memory, and the caller's load then stalls on the partial stores.
struct PlainTag {
  Element element;
  std::size_t length;
  bool selfClosing;
};

inline PlainTag plainStartTag(const char* p) {
  switch (p[1]) {
    case 'k':
      if (holds(p, "<key>")) return {Element::Key, 5, false};
      break;
    case 's':
      if (holds(p, "<string>")) return {Element::String, 8, false};
      if (holds(p, "<string/>")) return {Element::String, 9, true};
      break;
    case 'i':
      if (holds(p, "<integer>")) return {Element::Integer, 9, false};
      break;
    case 'd':
      if (holds(p, "<dict>")) return {Element::Dict, 6, false};
      if (holds(p, "<date>")) return {Element::Date, 6, false};
      if (holds(p, "<data>")) return {Element::Data, 6, false};
      if (holds(p, "<dict/>")) return {Element::Dict, 7, true};
      break;
    case 'a':
      if (holds(p, "<array>")) return {Element::Array, 7, false};
      if (holds(p, "<array/>")) return {Element::Array, 8, true};
      break;
    case 't':
      if (holds(p, "<true/>")) return {Element::True, 7, true};
      break;
    case 'f':
      if (holds(p, "<false/>")) return {Element::False, 8, true};
      break;
    case 'r':
      if (holds(p, "<real>")) return {Element::Real, 6, false};
      break;
  }
  return {Element::Unknown, 0, false};
}

// The length of the plain closing tag of `element` at p, or 0. Inlined, so
// that where `element` is a constant only its own tag is compared.
[[gnu::always_inline]] inline std::size_t plainCloseTag(const char* p, Element element) {
  switch (element) {
    case Element::Key:
      return holds(p, "</key>") ? 6 : 0;
    case Element::String:
      return holds(p, "</string>") ? 9 : 0;
    case Element::Integer:
      return holds(p, "</integer>") ? 10 : 0;
    case Element::Date:
      return holds(p, "</date>") ? 7 : 0;
    case Element::Dict:
      return holds(p, "</dict>") ? 7 : 0;
    case Element::Array:
      return holds(p, "</array>") ? 8 : 0;
    case Element::Real:
      return holds(p, "</real>") ? 7 : 0;
    case Element::Data:
      return holds(p, "</data>") ? 7 : 0;
    case Element::True:
      return holds(p, "</true>") ? 7 : 0;
    case Element::False:
      return holds(p, "</false>") ? 8 : 0;
    default:
      return 0;
  }
}

template <typename Word>
inline bool sameWord(const char* a, const char* b) {
  Word x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

// Short byte runs, such as keys, compare faster inline than through memcmp:
// by words, the last word overlapping the one before it.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (!sameWord<std::uint64_t>(a + i, b + i)) return false;
    }
    return sameWord<std::uint64_t>(a + n - 8, b + n - 8);
  }
  if (n >= 4) return sameWord<std::uint32_t>(a, b) && sameWord<std::uint32_t>(a + n - 4, b + n - 4);
  for (; n > 0; ++a, ++b, --n) {
    if (*a != *b) return false;
  }
  return true;
}

inline bool startsWith(const char* p, const char* end, std::string_view prefix) {
  return static_cast<std::size_t>(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

// Whether [p, end) holds a proper start of `construct`: the input ends inside it.
inline bool endsInside(const char* p, const char* end, std::string_view construct) {
  auto left = static_cast<std::size_t>(end - p);
  return left < construct.size() && std::memcmp(p, construct.data(), left) == 0;
}

// The first occurrence of `needle` in [p, end), or end.
inline const char* find(const char* p, const char* end, std::string_view needle) {
  std::string_view hay(p, static_cast<std::size_t>(end - p));
  std::size_t found = hay.find(needle);
  return found == std::string_view::npos ? end : p + found;
}

}  // namespace plist::xml
