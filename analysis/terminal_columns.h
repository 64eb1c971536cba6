// How many columns of a terminal a text takes.
#pragma once

#include <cstddef>
#include <string_view>

// The terminal columns of `text`: a wide character 2, a combining mark 0; a
// byte that is not UTF-8 stands for one column.
std::size_t terminalColumns(std::string_view text);
