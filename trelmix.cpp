// trelmix: lists the tracks of a music library that pass the filters on the
// command line, or its playlists.
#include "trelmix.h"

#include "cli/front_end.h"
#include "platform/program_start.h"

std::optional<OptionDictionary> processCommandArguments(int argc, char** argv) { return readOptionWords(argc, argv); }

namespace {

int run(int argc, char** argv) { return runFrontEnd(processCommandArguments(argc, argv), argc, argv); }

}  // namespace

#if defined(_WIN32)
// Windows hands the command line over in UTF-16; the program reads UTF-8.
int wmain(int argc, wchar_t** argv) { return plist::runWithUtf8Arguments(argc, argv, run); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
