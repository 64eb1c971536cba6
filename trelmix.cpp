// trelmix: lists the tracks of a music library that pass the filters on the
// command line, or its playlists.
#include "trelmix.h"

#include "cli/front_end.h"

std::optional<OptionDictionary> processCommandArguments(int argc, char** argv) { return readOptionWords(argc, argv); }

int main(int argc, char** argv) { return runFrontEnd(processCommandArguments(argc, argv), argc, argv); }
