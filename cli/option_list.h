// -h: every option of the table, a line each.
#pragma once

#include "output/standard_output.h"

// The word and its placeholder, the description, and in brackets the
// commands that read it; then where the details are.
void writeOptionList(StandardOutput& out);
