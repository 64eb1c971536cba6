// plistdump FILE: prints the property list in FILE as one line of JSON, so the
// reader can be compared with other readers.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "plist/plist_json.h"
#include "plist/plist_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plistdump FILE\n");
    return 2;
  }
  plist::ReadResult result = plist::readFile(argv[1]);
  if (!result) {
    std::fprintf(stderr, "plistdump: %s: %s\n", argv[1], result.describe().c_str());
    return 1;
  }
  std::string out = plist::toJson(result.document->root()) + '\n';
  // A long output goes past the buffer straight to the descriptor, a short one
  // at the flush: either may fail.
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "plistdump: standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
