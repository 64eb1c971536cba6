#include "analysis/total_text.h"

#include <cstdint>
#include <iterator>

void appendWideCount(std::string& out, WideCount value) {
  char digits[40];  // 2^128 has 39
  char* end = digits + sizeof digits;
  char* at = end;
  // In 64 bits where it fits, as nearly every sum does: a division of 128
  // bits is a call of its own for each digit.
  for (; value > UINT64_MAX; value /= 10) *--at = static_cast<char>('0' + static_cast<int>(value % 10));
  auto small = static_cast<std::uint64_t>(value);
  do {
    *--at = static_cast<char>('0' + small % 10);
    small /= 10;
  } while (small != 0);
  out.append(at, end);
}

namespace {

void appendTwoDigits(std::string& out, unsigned value) {
  out += static_cast<char>('0' + value / 10);
  out += static_cast<char>('0' + value % 10);
}

}  // namespace

namespace {

// The forms below in the integer type `Count`: sums fit in 64 bits nearly
// always, and a division of 128 bits is a call of its own.
template <typename Count>
void appendDurationIn(std::string& out, Count milliseconds) {
  Count seconds = milliseconds / 1000;
  appendWideCount(out, seconds / 3600);
  out += ':';
  appendTwoDigits(out, static_cast<unsigned>(seconds / 60 % 60));
  out += ':';
  appendTwoDigits(out, static_cast<unsigned>(seconds % 60));
}

template <typename Count>
void appendByteSizeIn(std::string& out, Count bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) {
    appendWideCount(out, bytes);
    out += " B";
    return;
  }
  // Tenths of the unit, in integers: the sums reach far past what a double
  // holds exactly. 10 times a sum of 64-bit values still fits in 128 bits
  // for any file that fits in memory.
  Count tenths = 0;
  std::size_t unit = 0;
  for (std::size_t i = 0; i < std::size(kUnits); ++i) {
    Count scale = Count(1) << (10 * (i + 1));
    Count candidate = (10 * bytes + scale / 2) / scale;
    if (candidate < 10) break;
    tenths = candidate;
    unit = i;
  }
  appendWideCount(out, tenths / 10);
  out += '.';
  out += static_cast<char>('0' + static_cast<int>(tenths % 10));
  out += ' ';
  out += kUnits[unit];
}

}  // namespace

void appendDuration(std::string& out, WideCount milliseconds) {
  if (milliseconds <= UINT64_MAX) return appendDurationIn(out, static_cast<std::uint64_t>(milliseconds));
  appendDurationIn(out, milliseconds);
}

void appendByteSize(std::string& out, WideCount bytes) {
  // 10 times the bytes, and half the largest unit, in 64 bits.
  if (bytes <= UINT64_MAX / 16) return appendByteSizeIn(out, static_cast<std::uint64_t>(bytes));
  appendByteSizeIn(out, bytes);
}
