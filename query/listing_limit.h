// The count of -limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The count `text` writes: decimal digits alone, leading zeros allowed, up
// to 2^63-1; nothing for any other text.
std::optional<std::uint64_t> parseListingLimit(std::string_view text);
