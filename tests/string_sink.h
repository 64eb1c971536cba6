// A sink that keeps what a form writes, for the tests.
#pragma once

#include <string>
#include <string_view>

#include "plist/plist_json.h"

class StringSink final : public plist::TextSink {
 public:
  StringSink() { useBlock(block_, sizeof block_); }
  // Everything written so far.
  const std::string& text() {
    drain();
    return text_;
  }

 private:
  void take(std::string_view bytes) override { text_ += bytes; }
  char block_[16];  // small, so that writes cross its end
  std::string text_;
};
