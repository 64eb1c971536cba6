// What a run of the program is given by the system it runs on: its
// arguments, and standard streams that carry bytes as they are.
#pragma once

namespace plist {

// The errno value of the write to a standard stream that failed just now:
// EPIPE where the reader of a pipe is gone, however the system said it.
int failedWriteError();

}  // namespace plist

#if defined(_WIN32)
namespace plist {

// Runs `run` with the UTF-16 command line as UTF-8, standard input, output
// and error in binary mode, and a console shown UTF-8 until the program
// ends.
int runWithUtf8Arguments(int argc, wchar_t** argv, int (*run)(int, char**));

}  // namespace plist
#endif
