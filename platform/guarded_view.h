// What the mapped file's two forms share: the calling thread's guarded range
// and its count of faults, which the system's fault handler reads and adds
// to, and the way pages of a view are let go.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace plist::detail {

// Set by a guard: a fault is handled on the thread that met it, so each
// thread has its own.
extern thread_local std::uintptr_t guardedBegin;
extern thread_local std::uintptr_t guardedEnd;
extern thread_local volatile std::sig_atomic_t guardedFaults;

// The calling thread's guarded range set, its faults none yet; and unset.
void guardRange(std::uintptr_t begin, std::uintptr_t end);
void unguardRange();

// Lets the whole pages of [at, at + bytes) of a view go: read again from the
// file when next touched.
void dropViewPages(char* at, std::size_t bytes);

}  // namespace plist::detail
