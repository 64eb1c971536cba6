// Where a query reads its library file from, and why it could not.
#pragma once

#include <optional>
#include <string>
#include <utility>

// Why a library file could not be loaded: the file, and the reason.
struct QXiTunesLoadFailure {
  std::string file;
  std::string reason;
  int systemError = 0;  // errno, when the file could not be opened or read
  // The user's own file, at its default place: missing there on a first run,
  // it is the player that writes it.
  bool userFile = false;
  // A command line the file turns out not to fit: `file` is then the option.
  bool misuse = false;
};

// Resolved once from the parameters' `library`: the user's file under the
// home directory, a named file or standard input.
struct LibrarySource {
  enum class From { UserFile, NamedFile, StandardInput, NoHomeDirectory };
  From from = From::NamedFile;
  // What diagnostics call it: its path, "standard input" or "home directory".
  std::string name;
  std::string whyNoHome;  // for NoHomeDirectory

  static LibrarySource of(const std::optional<std::string>& library);
  static LibrarySource file(std::string path) { return {From::NamedFile, std::move(path), {}}; }
  QXiTunesLoadFailure failure(std::string reason, int systemError = 0) const {
    return {name, std::move(reason), systemError, from == From::UserFile};
  }
};
