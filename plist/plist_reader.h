// Reads a property-list file into a document, or says what is wrong and where.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "plist/plist_value.h"
#include "plist/read_outcome.h"

namespace plist {

// A short fixed text for each error.
const char* errorMessage(ReadError error);

// The encodings a property list is read from.
enum class DocumentForm { Xml, Utf16Xml, Binary };

struct ReadResult {
  std::shared_ptr<const Document> document;  // set exactly when error is None
  DocumentForm form = DocumentForm::Xml;
  ReadError error = ReadError::None;
  int systemError = 0;  // errno, for ReadError::System
  // Where a read error was found: line and column (in characters, counted
  // from 1) in a text document; a byte offset in a binary one, where line is 0.
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::uint64_t offset = 0;

  explicit operator bool() const { return error == ReadError::None; }
  // "line L, column C: message", "offset N: message", the system's reason,
  // or the message alone for a fault of the file rather than of its bytes.
  std::string describe() const;
};

// Called now and then while a file is read, so a test can change the file
// under the reader.
using ReadProgress = std::function<void()>;

// Reads the whole file at `path`. The file is only ever opened for reading.
// Running out of memory fails with the system error ENOMEM, as does a
// document whose values would take more than 4 GiB. A file that changes
// while it is read (it shrinks under the reader, or its size, modification
// or change time differs after the read) fails with FileChanged; a change
// finer than the file system's time stamps can go unseen.
ReadResult readFile(const char* path, const ReadProgress& progress = nullptr);

// Reads what the open descriptor `fd` holds from where it stands to its end,
// as readFile() reads a file. The descriptor stays open.
ReadResult readDescriptor(int fd, const ReadProgress& progress = nullptr);

// Reads a property list held in memory.
ReadResult readBytes(std::string_view bytes);

}  // namespace plist
