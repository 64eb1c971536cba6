// The XML format of a property list.
#pragma once

#include <functional>
#include <string_view>

#include "plist/read_outcome.h"

namespace plist {

// Called now and then with a point in the input that the reader will not
// look at again, so the caller may release the bytes before it.
using ConsumedHook = std::function<void(const char* upTo)>;
// Called now and then, from any thread, with bytes that the reader of a part
// is done with: [from, upTo).
using PartConsumedHook = std::function<void(const char* from, const char* upTo)>;

struct XmlReading {
  // The bytes were converted to UTF-8 from the encoding the document
  // declares, so that declaration is not held against them.
  bool transcoded = false;
  ConsumedHook consumed;  // may be empty
  // Whether a large document may be read in parts, at once, on the cores
  // there are: bytes handed to either hook must stay readable, since a part
  // may be read again.
  bool inParts = false;
  PartConsumedHook partConsumed;  // may be empty
};

ParseOutcome readXml(std::string_view bytes, const XmlReading& how);

}  // namespace plist
