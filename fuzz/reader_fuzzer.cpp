// Any bytes, read as a property list in whatever encoding they claim; a document
// that comes back is walked to its end, in both dialects of JSON. Read again
// in parts cut every few bytes on several threads, it must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plist/plist_json.h"
#include "plist/plist_reader.h"
#include "plist/xml_part_plan.h"

namespace {

// The document with its keys by id, or the error and its place.
std::string readAs(std::string_view bytes) {
  plist::ReadResult result = plist::readBytes(bytes);
  if (!result) return result.describe();
  std::string read = plist::toJson(result.document->root());
  for (std::uint32_t id = 1; id < result.document->keyIdCount(); ++id) {
    read += '\n';
    read += result.document->keyText(id);
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  plist::ReadResult result = plist::readBytes(bytes);
  if (result) {
    plist::toJson(result.document->root());
    std::string plain;
    plist::JsonWriter(plist::JsonDialect::Plain).append(plain, result.document->root());
  } else {
    result.describe();
  }
  const std::string whole = readAs(bytes);
  plist::cutForTesting(1 + size % 61, 3, size % 2 == 0);
  const std::string inParts = readAs(bytes);
  plist::cutForTesting(0);
  if (inParts != whole) std::abort();
  return 0;
}
