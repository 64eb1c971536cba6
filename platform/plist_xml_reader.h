// The XML format of a property list.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/plist_reader.h"
#include "platform/plist_value.h"

namespace plist {

struct ParseOutcome {
  std::shared_ptr<const Document> document;
  ReadError error = ReadError::None;
  std::size_t offset = 0;  // byte offset of the error in the input
};

// Called now and then with a point in the input that the reader will not
// look at again, so the caller may release the bytes before it.
using ConsumedHook = std::function<void(const char* upTo)>;

// `transcoded` tells that the bytes were converted to UTF-8 from the encoding
// the document declares, so that declaration is not held against it.
ParseOutcome readXml(std::string_view bytes, bool transcoded, const ConsumedHook& consumed);

}  // namespace plist
