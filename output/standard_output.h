// The one writer of standard output: every listing, header and version line
// goes through it.
#pragma once

#include <array>
#include <string_view>

#include "plist/plist_json.h"

// Bytes are handed over as they are made and written whenever the block
// fills, inside one entry too, so that memory does not grow with the length
// of a line; a write per line would cost more than the query itself. After a
// failed write the rest is dropped: the listing is cut either way.
class StandardOutput final : public plist::TextSink {
 public:
  StandardOutput() { useBlock(block_.data(), block_.size()); }
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // Ends a line.
  void line() { append('\n'); }
  // Writes the lines so far, then "trelmix: <message>" as a line of standard
  // error: where both streams share one file, the message stands after them.
  void note(std::string_view message);
  // Writes "trelmix: <message>" as a line of standard error at once, before
  // the lines still held: for what is said before a listing begins.
  void warn(std::string_view message);
  // Writes what is left and says whether every write succeeded; when one
  // failed, standard error says why.
  bool finish();
  bool failed() const { return error_ != 0; }

 private:
  void take(std::string_view bytes) override;

  // 256 KiB: fewer, larger writes cost the kernel less per byte written to a
  // file (--plist writes 150 MB), and the block still fits a core's cache.
  std::array<char, std::size_t{1} << 18> block_;
  int error_ = 0;  // errno of the first failed write
};
