// What a reader of either format gives: a document, or the error that stopped
// it and where. The readers share it without including one another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "plist/plist_value.h"

namespace plist {

enum class ReadError : std::uint8_t {
  None,
  System,  // the file could not be opened or read; see ReadResult::systemError
  FileChanged,
  EmptyDocument,
  UnexpectedEnd,
  UnexpectedText,
  MalformedMarkup,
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
  // The binary format.
  UnsupportedBinaryVersion,
  BinaryTooShort,
  MalformedTrailer,
  BadOffsetSize,
  BadReferenceSize,
  OffsetOutOfRange,
  ReferenceOutOfRange,
  ObjectOverrun,
  CountOutOfRange,
  MalformedCount,
  UnknownObject,
  NonTextKey,
  ContainerCycle,
  ExpansionTooLarge,
};

struct ParseOutcome {
  std::shared_ptr<const Document> document;
  ReadError error = ReadError::None;
  std::size_t offset = 0;  // byte offset of the error in the input
};

}  // namespace plist
