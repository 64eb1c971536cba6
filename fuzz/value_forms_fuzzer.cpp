// A leaf value with any content, read as an array element and as a dictionary
// entry: both must give the same value, or refuse it for the same reason at
// the same place. The first byte picks the element; the rest is its content,
// with every close tag outside CDATA, comments and processing instructions
// broken, so that the value stays one element.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/value_forms.h"

namespace {

std::string withoutCloseTags(std::string_view content) {
  std::string out(content);
  for (std::size_t i = 0; i < out.size();) {
    std::string_view rest = std::string_view(out).substr(i);
    std::string_view open;
    std::string_view close;
    if (rest.starts_with("<![CDATA["))
      open = "<![CDATA[", close = "]]>";
    else if (rest.starts_with("<!--"))
      open = "<!--", close = "-->";
    else if (rest.starts_with("<?"))
      open = "<?", close = "?>";
    if (!close.empty()) {
      // The close must follow the whole opening: "<!-->" is no comment's end.
      std::size_t end = out.find(close, i + open.size());
      i = end == std::string::npos ? out.size() : end + close.size();
      continue;
    }
    if (rest.starts_with("</")) out[i + 1] = '_';
    ++i;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kElements[] = {"string", "integer", "real", "date", "data", "true", "false"};
  if (size == 0) return 0;
  std::string name = kElements[data[0] % std::size(kElements)];
  std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string value = "<" + name + ">" + withoutCloseTags(content) + "</" + name + ">";
  value_forms::Outcomes outcomes = value_forms::readBothWays(value);
  if (outcomes.inArray != outcomes.inEntry) {
    std::fprintf(stderr, "in an array: %s\nin a dictionary: %s\n", outcomes.inArray.c_str(), outcomes.inEntry.c_str());
    std::abort();
  }
  return 0;
}
