// Reads a property-list file into a document, or says what is wrong and where.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/plist_value.h"

namespace plist {

enum class ReadError : std::uint8_t {
  None,
  System,  // the file could not be opened or read; see ReadResult::systemError
  EmptyDocument,
  NoValue,
  UnexpectedEnd,
  UnexpectedText,
  MalformedMarkup,
  MalformedDoctype,
  UnsupportedEncoding,
  UnknownElement,
  MismatchedTag,
  MisplacedPlist,
  EmptyPlist,
  ExtraValue,
  ValueWithoutKey,
  KeyWithoutValue,
  KeyOutsideDictionary,
  ElementInText,
  MalformedEntity,
  UnknownEntity,
  InvalidCharacterReference,
  NulCharacter,
  MalformedInteger,
  IntegerOutOfRange,
  MalformedReal,
  MalformedDate,
  MalformedData,
  NonEmptyBoolean,
  ContentAfterRoot,
  TooManyKeys,
  TooLarge,
};

// A short fixed text for each error.
const char* errorMessage(ReadError error);

struct ReadResult {
  std::shared_ptr<const Document> document;  // set exactly when error is None
  ReadError error = ReadError::None;
  int systemError = 0;  // errno, for ReadError::System
  std::uint32_t line = 0;  // where a read error was found, counted from 1
  std::uint32_t column = 0;  // in characters, counted from 1

  explicit operator bool() const { return error == ReadError::None; }
  // "line L, column C: message", or the system's reason.
  std::string describe() const;
};

// Reads the whole file at `path`. The file is only ever opened for reading.
ReadResult readFile(const char* path);

// Reads a property list held in memory.
ReadResult readBytes(std::string_view bytes);

}  // namespace plist
