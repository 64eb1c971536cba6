// Reads the binary format of a property list: a header, objects, a table of
// their offsets and a trailer that says where the table and the root are.
// Objects are reached by reference, so one object may stand in many places
// and a container may name itself: the walk from the root keeps the open
// containers on an explicit path (no recursion, so no depth ends it), refuses
// a cycle, and counts what sharing expands, so that a small file cannot
// describe a huge document. Each object is checked against the bytes before
// it is read.
#include "plist/plist_binary_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plist/plist_builder.h"
#include "plist/utf16.h"

namespace plist {

namespace {

constexpr std::string_view kMagic = "bplist";
constexpr std::string_view kVersion = "00";
constexpr std::uint64_t kHeaderSize = 8;
constexpr std::uint64_t kTrailerSize = 32;

// Objects may be shared, so a small file can describe a huge tree, refused
// before it is built. A value counts as expanded when it is a container met
// again, lies inside one, or is an object met again as an array element. Each
// may cost about 48 bytes: its value, the builder's copy of it and a share of
// a record (a track record of 96 bytes takes a dictionary and two texts at
// least), so one per 16 input bytes keeps the expansion within 3 times the
// file. A shared text or number under a key
// costs only its 8-byte value and is not counted: exports share them
// throughout. Key bytes are bounded as well, since each use of a key hashes
// it again.
constexpr std::uint64_t kBytesPerExpandedValue = 16;
constexpr std::uint64_t kExpandedFloor = std::uint64_t{1} << 17;
constexpr std::uint64_t kKeyBytesPerByte = 64;
constexpr std::uint64_t kKeyBytesFloor = std::uint64_t{1} << 20;

enum Marker : unsigned {
  kSimple = 0x0,
  kInteger = 0x1,
  kReal = 0x2,
  kDate = 0x3,
  kData = 0x4,
  kAsciiString = 0x5,
  kUtf16String = 0x6,
  kUid = 0x8,
  kArray = 0xA,
  kSet = 0xC,
  kDictionary = 0xD,
};

std::uint64_t readUnsigned(const unsigned char* p, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | p[i];
  return value;
}

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes)
      : in_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

  ParseOutcome run() {
    if (document()) return ParseOutcome{builder_.finish(), ReadError::None, 0};
    return ParseOutcome{nullptr, error_, static_cast<std::size_t>(errorAt_)};
  }

 private:
  // The memo of an object: not met yet, an open container on the path from
  // the root, met before, or 1 + the index in stored_ of the text or data it
  // was filed as.
  static constexpr std::uint32_t kIdle = 0;
  static constexpr std::uint32_t kOnPath = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::uint32_t kMet = kOnPath - 1;

  struct Frame {
    std::uint64_t object;
    std::uint64_t refs;  // offset of its first object reference
    std::uint64_t count;
    std::uint64_t next;
    bool dictionary;
    bool expanded;  // everything in it counts as expanded
  };

  bool fail(ReadError error, std::uint64_t at) {
    error_ = error;
    errorAt_ = at;
    return false;
  }

  bool document() {
    std::string_view bytes(reinterpret_cast<const char*>(in_), size_);
    if (size_ >= kHeaderSize && bytes.substr(kMagic.size(), kVersion.size()) != kVersion) {
      return fail(ReadError::UnsupportedBinaryVersion, kMagic.size());
    }
    if (!trailer()) return false;
    memo_.assign(objectCount_, kIdle);
    maxExpanded_ = size_ / kBytesPerExpandedValue + kExpandedFloor;
    maxKeyBytes_ = kKeyBytesPerByte * size_ + kKeyBytesFloor;
    if (!value(topObject_, size_ - kTrailerSize + 16)) return false;
    while (!stack_.empty()) {
      Frame& top = stack_.back();
      if (top.next == top.count) {
        memo_[top.object] = kMet;
        stack_.pop_back();
        builder_.endContainer();
        continue;
      }
      std::uint64_t i = top.next++;
      if (top.dictionary) {
        std::uint64_t keyAt = top.refs + i * refSize_;
        std::uint64_t valueAt = top.refs + (top.count + i) * refSize_;
        if (!key(reference(keyAt), keyAt)) return false;
        if (!value(reference(valueAt), valueAt)) return false;
      } else {
        std::uint64_t at = top.refs + i * refSize_;
        if (!value(reference(at), at)) return false;
      }
    }
    return true;
  }

  bool trailer() {
    if (size_ < kHeaderSize + kTrailerSize) return fail(ReadError::BinaryTooShort, size_);
    const std::uint64_t at = size_ - kTrailerSize;
    const unsigned char* t = in_ + at;
    offsetSize_ = t[6];
    refSize_ = t[7];
    if (offsetSize_ < 1 || offsetSize_ > 8) return fail(ReadError::BadOffsetSize, at + 6);
    if (refSize_ < 1 || refSize_ > 8) return fail(ReadError::BadReferenceSize, at + 7);
    objectCount_ = readUnsigned(t + 8, 8);
    topObject_ = readUnsigned(t + 16, 8);
    tableOffset_ = readUnsigned(t + 24, 8);
    if (objectCount_ == 0 || topObject_ >= objectCount_) return fail(ReadError::MalformedTrailer, at + 8);
    // Objects lie between the header and the offset table, which ends at the trailer.
    if (tableOffset_ <= kHeaderSize || tableOffset_ > at || objectCount_ > (at - tableOffset_) / offsetSize_) {
      return fail(ReadError::MalformedTrailer, at + 24);
    }
    if (objectCount_ >= kMet) return fail(ReadError::TooLarge, at + 8);
    return true;
  }

  std::uint64_t reference(std::uint64_t at) const { return readUnsigned(in_ + at, refSize_); }

  // The offset of an object's marker byte.
  bool locate(std::uint64_t object, std::uint64_t refAt, std::uint64_t& offset) {
    if (object >= objectCount_) return fail(ReadError::ReferenceOutOfRange, refAt);
    std::uint64_t entry = tableOffset_ + object * offsetSize_;
    offset = readUnsigned(in_ + entry, offsetSize_);
    if (offset < kHeaderSize || offset >= tableOffset_) return fail(ReadError::OffsetOutOfRange, entry);
    return true;
  }

  // Checks that an object of `bytes` bytes after its marker fits in the object data.
  bool fixedSize(std::uint64_t offset, std::uint64_t bytes) {
    if (bytes > tableOffset_ - offset - 1) return fail(ReadError::ObjectOverrun, offset);
    return true;
  }

  // The item count of a data, text or container object, and where its items begin.
  // The count is bounded by the object data left, so nothing is sized by a forged one.
  bool items(std::uint64_t offset, std::uint64_t itemSize, std::uint64_t& count, std::uint64_t& body) {
    count = in_[offset] & 0x0F;
    body = offset + 1;
    if (count == 0x0F) {
      if (body == tableOffset_) return fail(ReadError::ObjectOverrun, offset);
      unsigned marker = in_[body];
      if (marker >> 4 != kInteger || (marker & 0x0F) > 3) return fail(ReadError::MalformedCount, body);
      std::uint64_t width = std::uint64_t{1} << (marker & 0x0F);
      if (!fixedSize(body, width)) return false;
      count = readUnsigned(in_ + body + 1, width);
      body += 1 + width;
    }
    if (count > (tableOffset_ - body) / itemSize) return fail(ReadError::CountOutOfRange, offset);
    if (count > std::numeric_limits<std::uint32_t>::max()) return fail(ReadError::TooLarge, offset);
    return true;
  }

  // Whether `object`, met at this point of the walk, counts as expanded.
  bool expandedHere(std::uint64_t object, bool container) const {
    if (!stack_.empty() && stack_.back().expanded) return true;
    const bool metBefore = memo_[object] != kIdle && memo_[object] != kOnPath;
    return metBefore && (container || (!stack_.empty() && !stack_.back().dictionary));
  }

  bool value(std::uint64_t object, std::uint64_t refAt) {
    std::uint64_t offset;
    if (!locate(object, refAt, offset)) return false;
    unsigned marker = in_[offset];
    unsigned low = marker & 0x0F;
    const unsigned char* p = in_ + offset + 1;
    const unsigned kind = marker >> 4;
    const bool container = kind == kArray || kind == kSet || kind == kDictionary;
    const bool expanded = expandedHere(object, container);
    if (expanded && ++expandedValues_ > maxExpanded_) return fail(ReadError::ExpansionTooLarge, refAt);
    const bool stored = kind == kData || kind == kAsciiString || kind == kUtf16String;  // memo set when filed
    if (!container && !stored) memo_[object] = kMet;
    switch (kind) {
      case kSimple:
        if (low != 0x8 && low != 0x9) break;
        builder_.boolean(low == 0x9);
        return true;
      case kInteger:
        if (low > 4) break;
        return integer(offset, std::uint64_t{1} << low);
      case kReal:
        if (low != 2 && low != 3) break;
        return real(offset, low == 2 ? 4 : 8);
      case kDate:
        if (low != 3) break;
        if (!fixedSize(offset, 8)) return false;
        builder_.date(std::bit_cast<double>(readUnsigned(p, 8)));
        return true;
      case kData:
        return data(object, offset);
      case kAsciiString:
      case kUtf16String:
        return text(object, offset);
      case kUid:
        if (low + 1 > 8) break;
        return uid(offset, low + 1);
      case kArray:
      case kSet:
      case kDictionary:
        return open(object, offset, refAt, kind == kDictionary, expanded);
      default:
        break;
    }
    return fail(ReadError::UnknownObject, offset);
  }

  // A float of 4 bytes or a double of 8.
  bool real(std::uint64_t offset, std::uint64_t bytes) {
    if (!fixedSize(offset, bytes)) return false;
    const unsigned char* p = in_ + offset + 1;
    if (bytes == 4) {
      builder_.real(std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(p, 4))));
    } else {
      builder_.real(std::bit_cast<double>(readUnsigned(p, 8)));
    }
    return true;
  }

  // A UID of 1 to 8 bytes, read as the dictionary {"CF$UID": integer}.
  bool uid(std::uint64_t offset, std::uint64_t bytes) {
    if (!fixedSize(offset, bytes)) return false;
    builder_.beginDictionary();
    if (!builder_.key("CF$UID")) return fail(ReadError::TooManyKeys, offset);
    builder_.unsignedInteger(readUnsigned(in_ + offset + 1, bytes));
    builder_.endContainer();
    return true;
  }

  // Integers of 1, 2 and 4 bytes are unsigned, of 8 signed; 16 bytes hold
  // what 8 cannot, from INT64_MIN to UINT64_MAX.
  bool integer(std::uint64_t offset, std::uint64_t bytes) {
    if (!fixedSize(offset, bytes)) return false;
    const unsigned char* p = in_ + offset + 1;
    if (bytes < 16) {
      builder_.integer(static_cast<std::int64_t>(readUnsigned(p, bytes)));
      return true;
    }
    std::uint64_t high = readUnsigned(p, 8);
    std::uint64_t low = readUnsigned(p + 8, 8);
    if (high == 0) {
      builder_.unsignedInteger(low);
    } else if (high == ~std::uint64_t{0} && (low >> 63) != 0) {
      builder_.integer(static_cast<std::int64_t>(low));
    } else {
      return fail(ReadError::IntegerOutOfRange, offset);
    }
    return true;
  }

  bool data(std::uint64_t object, std::uint64_t offset) {
    if (memo_[object] != kIdle) {
      builder_.sharedData(stored_[memo_[object] - 1]);
      return true;
    }
    std::uint64_t count, body;
    if (!items(offset, 1, count, body)) return false;
    char* bytes = builder_.reserveData(count);
    if (count != 0) std::memcpy(bytes, in_ + body, count);
    remember(object, builder_.commitData(count));
    return true;
  }

  bool text(std::uint64_t object, std::uint64_t offset) {
    if (memo_[object] != kIdle) {
      builder_.sharedText(stored_[memo_[object] - 1]);
      return true;
    }
    std::string_view decoded;
    if (!textOf(offset, decoded)) return false;
    if (decoded.size() > std::numeric_limits<std::uint32_t>::max()) return fail(ReadError::TooLarge, offset);
    char* bytes = builder_.reserveText(decoded.size());
    if (!decoded.empty()) std::memcpy(bytes, decoded.data(), decoded.size());
    remember(object, builder_.commitText(decoded.size()));
    return true;
  }

  void remember(std::uint64_t object, DocumentBuilder::Stored stored) {
    stored_.push_back(stored);
    memo_[object] = static_cast<std::uint32_t>(stored_.size());
  }

  bool key(std::uint64_t object, std::uint64_t refAt) {
    std::uint64_t offset;
    if (!locate(object, refAt, offset)) return false;
    unsigned kind = in_[offset] >> 4;
    if (kind != kAsciiString && kind != kUtf16String) return fail(ReadError::NonTextKey, offset);
    std::string_view text;
    if (!textOf(offset, text)) return false;
    keyBytes_ += text.size() + 1;
    if (keyBytes_ > maxKeyBytes_) return fail(ReadError::ExpansionTooLarge, refAt);
    if (!builder_.key(text)) return fail(ReadError::TooManyKeys, offset);
    return true;
  }

  // The UTF-8 text of a string object: a view of the input for ASCII, else
  // converted into scratch_. Other bytes of an ASCII string pass through as
  // they are, as malformed UTF-8 does in the XML format.
  bool textOf(std::uint64_t offset, std::string_view& text) {
    bool utf16 = in_[offset] >> 4 == kUtf16String;
    std::uint64_t count, body;
    if (!items(offset, utf16 ? 2 : 1, count, body)) return false;
    const unsigned char* p = in_ + body;
    if (!utf16) {
      if (const void* nul = std::memchr(p, 0, count)) {
        return fail(ReadError::NulCharacter, static_cast<std::uint64_t>(static_cast<const unsigned char*>(nul) - in_));
      }
      text = std::string_view(reinterpret_cast<const char*>(p), count);
      return true;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
      if (p[2 * i] == 0 && p[2 * i + 1] == 0) return fail(ReadError::NulCharacter, body + 2 * i);
    }
    scratch_.resize(3 * count);
    char* end = utf16ToUtf8(p, count, true, scratch_.data());
    text = std::string_view(scratch_.data(), static_cast<std::size_t>(end - scratch_.data()));
    return true;
  }

  bool open(std::uint64_t object, std::uint64_t offset, std::uint64_t refAt, bool dictionary, bool expanded) {
    if (memo_[object] == kOnPath) return fail(ReadError::ContainerCycle, refAt);
    std::uint64_t count, body;
    if (!items(offset, dictionary ? 2 * refSize_ : refSize_, count, body)) return false;
    memo_[object] = kOnPath;
    dictionary ? builder_.beginDictionary() : builder_.beginArray();
    stack_.push_back(Frame{object, body, count, 0, dictionary, expanded});
    return true;
  }

  const unsigned char* in_;
  std::uint64_t size_;
  std::uint64_t offsetSize_ = 0;
  std::uint64_t refSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t topObject_ = 0;
  std::uint64_t tableOffset_ = 0;

  DocumentBuilder builder_;
  std::vector<Frame> stack_;
  std::vector<std::uint32_t> memo_;  // by object
  std::vector<DocumentBuilder::Stored> stored_;
  std::string scratch_;
  std::uint64_t expandedValues_ = 0;
  std::uint64_t maxExpanded_ = 0;
  std::uint64_t keyBytes_ = 0;
  std::uint64_t maxKeyBytes_ = 0;

  ReadError error_ = ReadError::None;
  std::uint64_t errorAt_ = 0;
};

}  // namespace

bool looksBinary(std::string_view bytes) { return bytes.substr(0, kMagic.size()) == kMagic; }

ParseOutcome readBinary(std::string_view bytes) { return BinaryReader(bytes).run(); }

}  // namespace plist
