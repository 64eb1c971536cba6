// Smart Criteria and Smart Info values made by hand, in the player's layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace smart_maker {

inline void putU32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

inline void putU64(std::string& out, std::uint64_t value) {
  putU32(out, static_cast<std::uint32_t>(value >> 32));
  putU32(out, static_cast<std::uint32_t>(value));
}

// A rule list holding `rules`, each made by rule().
inline std::string list(bool any, const std::vector<std::string>& rules) {
  std::string out = "SLst";
  putU32(out, 0x00010001);
  putU32(out, static_cast<std::uint32_t>(rules.size()));
  putU32(out, any ? 1 : 0);
  out.append(120, '\0');
  for (const std::string& rule : rules) out += rule;
  return out;
}

inline std::string rule(std::uint32_t field, std::uint32_t action, std::string_view data) {
  std::string out;
  putU32(out, field);
  putU32(out, action);
  out.append(44, '\0');
  if (field == 0) out[8] = 1;
  putU32(out, static_cast<std::uint32_t>(data.size()));
  out += data;
  return out;
}

// The 68 bytes of a number, date or bits rule.
inline std::string numbers(std::uint64_t from, std::uint64_t to, std::int64_t fromDate = 0,
                           std::uint64_t fromUnits = 1) {
  std::string out;
  putU64(out, from);
  putU64(out, static_cast<std::uint64_t>(fromDate));
  putU64(out, fromUnits);
  putU64(out, to);
  putU64(out, 0);
  putU64(out, 1);
  out.append(20, '\0');
  return out;
}

// "In the last N" with `seconds` a unit.
inline std::string inTheLast(std::int64_t count, std::uint64_t seconds) {
  constexpr std::uint64_t kMarker = 0x2DAE2DAE2DAE2DAE;
  return numbers(kMarker, kMarker, -count, seconds);
}

// UTF-16 big-endian of a text of ASCII and of the code units given.
inline std::string utf16(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) {
    out += static_cast<char>(unit >> 8);
    out += static_cast<char>(unit & 0xFF);
  }
  return out;
}

// 112 bytes of settings: the rules apply, a limit of `value` in `unit` by `selection`.
inline std::string info(bool limited = false, std::uint8_t unit = 3, std::uint32_t selection = 2,
                        std::uint32_t value = 25, bool onlyChecked = false, bool reversed = false) {
  std::string out(112, '\0');
  out[0] = 1;
  out[1] = 1;
  out[2] = limited ? 1 : 0;
  out[3] = static_cast<char>(unit);
  std::string words;
  putU32(words, selection);
  putU32(words, value);
  out.replace(4, 8, words);
  out[12] = onlyChecked ? 1 : 0;
  out[13] = reversed ? 1 : 0;
  return out;
}

}  // namespace smart_maker
