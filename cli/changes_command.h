// --changes: the checks of its options, and its run through the library and
// the form the command line names.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "QXiTunesLibrary.h"
#include "cli/command_line.h"
#include "output/standard_output.h"

// Whether -keys names the key `path`.
bool changeKeysReadPath(const CommandLine& line);

// The checks of -since and -keys and of --changes, after every other check of
// `command`: false when one refused, which is then said. `keys` is set to
// those of -keys.
bool changesChecked(const CommandLine& line, Command command, std::optional<std::vector<KeyName>>& keys);

// Compares the library of `params` with the file of -since and writes what
// changed through the form of `line`; `keys` those compared (every key
// without them), `limit` the count of -limit, `csvKeys` those of -csv.
std::optional<QXiTunesLoadFailure> listChanges(const CommandLine& line, const QXiTunesListingParameters& params,
                                               std::optional<std::vector<KeyName>> keys,
                                               std::optional<std::uint64_t> limit, std::vector<KeyName> csvKeys,
                                               StandardOutput& out);
