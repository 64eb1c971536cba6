// The option a mistyped option word most likely meant.
#pragma once

#include <cstddef>
#include <string_view>

#include "cli/option_table.h"

// Edits that turn `a` into `b`, ASCII letter case ignored: an insertion, a
// deletion, a substitution or a swap of two neighbours counts one, and no
// character is edited twice (optimal string alignment).
std::size_t optionWordDistance(std::string_view a, std::string_view b);

// The row nearest to `key`, within two edits, of an option word read without
// `dashes` dashes: among rows as near, one written with as many dashes, then
// the earlier in the table. Null for a key shorter than three characters or
// none near enough; -h is never offered.
const OptionSpec* suggestedOption(std::string_view key, std::size_t dashes);
