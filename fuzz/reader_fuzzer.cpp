// Any bytes, read as a property list in whatever encoding they claim; a document
// that comes back is walked to its end, in both dialects of JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plist_json.h"
#include "platform/plist_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plist::ReadResult result = plist::readBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (result) {
    plist::toJson(result.document->root());
    std::string plain;
    plist::JsonWriter(plist::JsonDialect::Plain).append(plain, result.document->root());
  } else {
    result.describe();
  }
  return 0;
}
