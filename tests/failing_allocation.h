// Makes one allocation through operator new fail, as running out of memory
// would: a test walks the failure over every allocation of an operation.
// Linked into a test binary, it replaces the global operator new and delete.
#pragma once

#include <cstddef>

namespace failing_allocation {

// The allocation after the next `allocations` ones fails; those after it
// succeed again.
void failAfter(std::size_t allocations);

// The same, and every allocation after the failing one fails too, until
// disarm(): memory that stays short.
void failFrom(std::size_t allocations);

// Stops the countdown; true when the failing allocation came.
bool disarm();

}  // namespace failing_allocation
