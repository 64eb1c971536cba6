#include "plist/plist_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "platform/mapped_file.h"
#include "platform/memory_buffer.h"
#include "platform/open_file.h"
#include "plist/plist_binary_reader.h"
#include "plist/plist_xml_reader.h"
#include "plist/utf16.h"

namespace plist {

const char* errorMessage(ReadError error) {
  switch (error) {
    case ReadError::None:
      return "no error";
    case ReadError::System:
      return "cannot read the file";
    case ReadError::FileChanged:
      return "the file changed while it was read";
    case ReadError::EmptyDocument:
      return "empty document";
    case ReadError::UnexpectedEnd:
      return "unexpected end of the document";
    case ReadError::UnexpectedText:
      return "text outside a value";
    case ReadError::MalformedMarkup:
      return "malformed markup";
    case ReadError::UnsupportedEncoding:
      return "unsupported encoding";
    case ReadError::UnknownElement:
      return "unknown element";
    case ReadError::MismatchedTag:
      return "closing tag does not match";
    case ReadError::MisplacedPlist:
      return "plist element inside a value";
    case ReadError::EmptyPlist:
      return "plist element holds no value";
    case ReadError::ExtraValue:
      return "plist element holds more than one value";
    case ReadError::ValueWithoutKey:
      return "dictionary value without a key";
    case ReadError::KeyWithoutValue:
      return "dictionary key without a value";
    case ReadError::KeyOutsideDictionary:
      return "key outside a dictionary";
    case ReadError::ElementInText:
      return "element inside a text value";
    case ReadError::MalformedEntity:
      return "malformed entity reference";
    case ReadError::UnknownEntity:
      return "unknown entity";
    case ReadError::InvalidCharacterReference:
      return "invalid character reference";
    case ReadError::NulCharacter:
      return "NUL character in the document";
    case ReadError::MalformedInteger:
      return "malformed integer";
    case ReadError::IntegerOutOfRange:
      return "integer out of range";
    case ReadError::MalformedReal:
      return "malformed real";
    case ReadError::MalformedDate:
      return "malformed date";
    case ReadError::MalformedData:
      return "malformed base64 data";
    case ReadError::NonEmptyBoolean:
      return "true or false with content";
    case ReadError::ContentAfterRoot:
      return "content after the root value";
    case ReadError::TooManyKeys:
      return "too many distinct dictionary keys";
    case ReadError::TooLarge:
      return "value too large";
    case ReadError::UnsupportedBinaryVersion:
      return "unsupported binary property list version";
    case ReadError::BinaryTooShort:
      return "binary property list too short for its trailer";
    case ReadError::MalformedTrailer:
      return "malformed binary trailer";
    case ReadError::BadOffsetSize:
      return "offset size is not 1 to 8 bytes";
    case ReadError::BadReferenceSize:
      return "object reference size is not 1 to 8 bytes";
    case ReadError::OffsetOutOfRange:
      return "object offset out of range";
    case ReadError::ReferenceOutOfRange:
      return "object reference out of range";
    case ReadError::ObjectOverrun:
      return "object runs past the object data";
    case ReadError::CountOutOfRange:
      return "object count out of range";
    case ReadError::MalformedCount:
      return "malformed object count";
    case ReadError::UnknownObject:
      return "unknown object type";
    case ReadError::NonTextKey:
      return "dictionary key is not a text";
    case ReadError::ContainerCycle:
      return "container contains itself";
    case ReadError::ExpansionTooLarge:
      return "document expands too far";
  }
  return "unknown error";
}

std::string ReadResult::describe() const {
  if (error == ReadError::System) return std::strerror(systemError);
  if (error == ReadError::FileChanged) return errorMessage(error);
  if (line == 0) return "offset " + std::to_string(offset) + ": " + errorMessage(error);
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + errorMessage(error);
}

namespace {

ReadResult systemFailure(int error) {
  ReadResult result;
  result.error = ReadError::System;
  result.systemError = error;
  return result;
}

// The bytes to read, and what becomes of those the reader leaves behind.
struct Input {
  std::string_view bytes;
  ConsumedHook consumed;  // gives back the pages behind the reader; may be empty
  // Set when the bytes are the buffer's own: those it gave back were counted
  // as they went, and cannot be walked again.
  const MemoryBuffer* buffer = nullptr;
  // Set where the bytes given back can be read again, as a mapped file's
  // can: the document may then be read in parts at once.
  bool inParts = false;
  PartConsumedHook partConsumed;  // may be empty
};

// Line and column (in characters, for UTF-8 text) of a byte offset. The bytes
// are walked a piece at a time, handing each to the input's hook, so that a
// mapped file's pages go again as they came.
void locate(const Input& in, std::size_t offset, ReadResult& result) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const std::size_t stop = std::min(offset, in.bytes.size());
  TextPosition position = in.buffer ? in.buffer->positionOfHeld() : TextPosition{};
  for (std::size_t i = in.buffer ? std::min(in.buffer->heldFrom(), stop) : 0; i < stop;) {
    const std::size_t n = std::min(kPiece, stop - i);
    position = position.after(in.bytes.substr(i, n));
    i += n;
    if (in.consumed) in.consumed(in.bytes.data() + i);
  }
  result.line = position.line;
  result.column = position.column;
}

ReadResult textResult(const Input& in, ParseOutcome outcome) {
  ReadResult result;
  if (outcome.error == ReadError::None) {
    result.document = std::move(outcome.document);
    return result;
  }
  result.error = outcome.error;
  locate(in, outcome.offset, result);
  return result;
}

enum class Encoding { Utf8, Utf16LittleEndian, Utf16BigEndian, Binary };

// UTF-16 is told by its byte order mark, or by the start of the XML
// declaration that must then name the encoding; so is a document cut short
// inside either.
Encoding encodingOf(std::string_view bytes) {
  using namespace std::string_view_literals;
  if (bytes.empty()) return Encoding::Utf8;
  if (looksBinary(bytes)) return Encoding::Binary;
  auto startsAs = [bytes](std::string_view mark) { return mark.starts_with(bytes.substr(0, mark.size())); };
  if (startsAs("\xFF\xFE"sv) || (bytes.size() > 1 && startsAs("<\0?\0"sv))) return Encoding::Utf16LittleEndian;
  if (startsAs("\xFE\xFF"sv) || startsAs("\0<\0?"sv)) return Encoding::Utf16BigEndian;
  return Encoding::Utf8;
}

// Whether half a UTF-16 unit after a whole document could begin the white
// space or markup that may follow it: then the document is cut short.
bool halfUnitMayFollow(char half, bool bigEndian) {
  if (bigEndian) return half == '\0';
  return half == ' ' || half == '\t' || half == '\n' || half == '\r' || half == '<';
}

ReadResult utf16Result(const Input& in, bool bigEndian) {
  // Positions are found in the UTF-8 text, whose lines and characters are
  // those of the original. The original goes as it is converted, and the
  // text as it is read.
  MemoryBuffer text;
  utf16ToUtf8(in.bytes, bigEndian, text, in.consumed);
  const Input converted{text.bytes(), [&text](const char* upTo) { text.release(upTo); }, &text, false, nullptr};
  const XmlReading reading{true, converted.consumed, false, nullptr};
  if (in.bytes.size() % 2 == 0) return textResult(converted, readXml(converted.bytes, reading));
  // The last unit is cut in half; it stands as U+FFFD at the end of the text,
  // and is read as the document's end.
  std::string_view whole = converted.bytes.substr(0, converted.bytes.size() - 3);
  ParseOutcome outcome = readXml(whole, reading);
  bool cut = outcome.error == ReadError::UnexpectedEnd || outcome.error == ReadError::EmptyDocument ||
             (outcome.error == ReadError::None && halfUnitMayFollow(in.bytes.back(), bigEndian));
  if (cut)
    outcome = ParseOutcome{nullptr, ReadError::UnexpectedEnd, converted.bytes.size()};
  else if (outcome.error == ReadError::None)
    outcome = ParseOutcome{nullptr, ReadError::ContentAfterRoot, whole.size()};
  return textResult(converted, std::move(outcome));
}

ReadResult parseEncoding(const Input& in) {
  const Encoding encoding = encodingOf(in.bytes);
  if (encoding == Encoding::Utf8)
    return textResult(in, readXml(in.bytes, XmlReading{false, in.consumed, in.inParts, in.partConsumed}));
  if (encoding != Encoding::Binary) {
    ReadResult result = utf16Result(in, encoding == Encoding::Utf16BigEndian);
    result.form = DocumentForm::Utf16Xml;
    return result;
  }
  ParseOutcome outcome = readBinary(in.bytes);
  ReadResult result;
  result.form = DocumentForm::Binary;
  result.document = std::move(outcome.document);
  result.error = outcome.error;
  result.offset = outcome.offset;
  return result;
}

// A document too large for the memory left, or for the 4 GiB its values can
// name, is a failure like any other rather than the end of the program.
ReadResult parse(const Input& in) {
  try {
    return parseEncoding(in);
  } catch (const std::bad_alloc&) {
    return systemFailure(ENOMEM);
  }
}

// Closes the descriptor whatever way the read ends.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) closeFile(fd);
  }
};

// Whether `start`, the first bytes of a stream, can begin a property list in
// any of its encodings: XML in UTF-8 (after a byte order mark, white space or
// markup), XML in UTF-16 (a byte order mark, or '<' beside a NUL), binary.
bool mayStartPropertyList(std::string_view start) {
  using namespace std::string_view_literals;
  for (std::string_view mark : {"\xEF\xBB\xBF"sv, "\xFF\xFE"sv, "\xFE\xFF"sv, "<\0"sv, "\0<"sv, "bplist"sv}) {
    if (mark.starts_with(start.substr(0, mark.size()))) return true;
  }
  char first = start[0];
  return first == '<' || first == ' ' || first == '\t' || first == '\n' || first == '\r';
}

// A stream is read to its end before it is parsed, so one that cannot be a
// property list is refused as soon as its bytes show it: its start, or a NUL
// in XML of UTF-8, which a text may not hold. The reason is the reader's own
// for what was read up to the fault.
ReadResult refusedStream(std::string_view read, std::size_t fault, ReadError error) {
  ReadResult result = parse(Input{read.substr(0, fault + 1), nullptr, nullptr, false, nullptr});
  if (result.error != ReadError::None && result.error != ReadError::UnexpectedEnd) return result;
  result = ReadResult{};
  result.error = error;
  locate(Input{read, nullptr, nullptr, false, nullptr}, fault, result);
  return result;
}

// The refusal of a stream whose bytes so far, `read`, show that it cannot be
// a property list, or nothing; the bytes from `before` on are new. Its first
// bytes tell whether it is XML in UTF-8, which `utf8Xml` keeps.
std::optional<ReadResult> refusedSoFar(std::string_view read, std::size_t before, bool& utf8Xml) {
  if (before < 8) {
    // The first byte that no start of a property list has there.
    std::size_t fault = 0;
    while (fault < read.size() && fault < 8 && mayStartPropertyList(read.substr(0, fault + 1))) ++fault;
    if (fault < read.size() && fault < 8) {
      return refusedStream(read, fault, read[fault] == '\0' ? ReadError::NulCharacter : ReadError::UnexpectedText);
    }
    utf8Xml = read.size() >= 2 && read[0] != '\0' && read[1] != '\0' && !read.starts_with("\xFF\xFE") &&
              !read.starts_with("\xFE\xFF") && !read.starts_with("bplist");
  }
  if (!utf8Xml) return std::nullopt;
  if (const void* nul = std::memchr(read.data() + before, '\0', read.size() - before)) {
    return refusedStream(read, static_cast<const char*>(nul) - read.data(), ReadError::NulCharacter);
  }
  return std::nullopt;
}

ReadResult readStream(int fd) {
  // Past what a document's references can name, a stream is too large.
  constexpr std::uint64_t kMaxStreamBytes = std::uint64_t{4} << 30;
  constexpr std::size_t kReadBytes = std::size_t{1} << 16;
  // The buffer's pages go as the reader leaves them, and room doubled costs
  // only address space: a page takes memory once it is written.
  MemoryBuffer bytes;
  bool utf8Xml = false;
  for (;;) {
    try {
      if (bytes.capacity() - bytes.size() < kReadBytes)
        bytes.reserve(std::max(std::size_t{1} << 20, 2 * bytes.capacity()));
    } catch (const std::bad_alloc&) {
      return systemFailure(ENOMEM);
    }
    const std::int64_t n = readSome(fd, bytes.end(), bytes.capacity() - bytes.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return systemFailure(errno);
    }
    auto count = static_cast<std::size_t>(n);
    if (bytes.size() + count > kMaxStreamBytes) return systemFailure(EFBIG);
    const std::size_t before = bytes.size();
    bytes.grow(count);
    if (std::optional<ReadResult> refused = refusedSoFar(bytes.bytes(), before, utf8Xml)) return std::move(*refused);
  }
  return parse(Input{bytes.bytes(), [&bytes](const char* upTo) { bytes.release(upTo); }, &bytes, false, nullptr});
}

}  // namespace

ReadResult readBytes(std::string_view bytes) { return parse(Input{bytes, nullptr, nullptr, true, nullptr}); }

ReadResult readFile(const char* path, const ReadProgress& progress) {
  FileDescriptor file{openForReading(path)};
  if (file.fd < 0) return systemFailure(errno);
  return readDescriptor(file.fd, progress);
}

ReadResult readDescriptor(int fd, const ReadProgress& progress) {
  FileStatus before;
  if (const int error = statusOf(fd, before); error != 0) return systemFailure(error);
  if (before.kind == FileKind::Folder) return systemFailure(EISDIR);
  // A regular file is read from where it stands, as a stream is.
  const std::int64_t offset = before.kind == FileKind::Regular ? readingOffset(fd) : -1;
  if (offset < 0 || static_cast<std::uint64_t>(offset) >= before.size) return readStream(fd);

  MappedFile file(fd, static_cast<std::size_t>(offset), static_cast<std::size_t>(before.size));
  if (!file.valid()) return readStream(fd);
  ReadResult result;
  bool faulted = false;
  {
    FaultGuard guard(file);
    auto release = [&](const char* upTo) {
      file.release(upTo);
      if (progress) progress();
    };
    auto releaseRange = [&file](const char* from, const char* upTo) { file.releaseRange(from, upTo); };
    result = parse(Input{file.bytes(), release, nullptr, true, releaseRange});
    faulted = guard.faulted();
  }
  FileStatus after;
  if (faulted || statusOf(fd, after) != 0 || !sameVersion(before, after)) {
    ReadResult changed;
    changed.error = ReadError::FileChanged;
    return changed;
  }
  return result;
}

}  // namespace plist
