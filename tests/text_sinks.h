// A sink for the writers' tests: it keeps what it is handed, through a block
// of a chosen size, and notes the largest piece.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "plist/plist_json.h"

class CollectingSink final : public plist::TextSink {
 public:
  explicit CollectingSink(std::size_t blockBytes = 4096) : block_(blockBytes) {
    useBlock(block_.data(), block_.size());
  }

  // Everything written so far.
  const std::string& text() {
    drain();
    return text_;
  }
  std::size_t largestPiece() const { return largest_; }

 private:
  void take(std::string_view bytes) override {
    text_ += bytes;
    largest_ = std::max(largest_, bytes.size());
  }

  std::vector<char> block_;
  std::string text_;
  std::size_t largest_ = 0;
};
