// The user's own data folder of the system: $XDG_DATA_HOME/tavo, or
// $HOME/.local/share/tavo when XDG_DATA_HOME is unset, empty or relative
// (the XDG base directory rule). Programs write here, never into the data
// tree of the installation.
#pragma once

#include <string>

namespace platform {

// The folder's path without a trailing slash; "" when neither variable gives
// an absolute path. The folder need not exist.
std::string UserDataDirectory();

// Creates `path` and its missing parents (mode 0755 before the umask).
// Returns false, with `error` set, when a part cannot be made.
bool MakeDirectories(const std::string& path, std::string& error);

// Replaces the file `path` by `content` atomically, as ReplacingFileSink
// does: a reader sees either the old or the new file whole, never a part; a
// new file gets mode 0666 less the umask, a replaced one keeps its own.
// Returns false, with `error` set ("PATH: reason"), and leaves the old file
// untouched on failure.
bool ReplaceFile(const std::string& path, const std::string& content, std::string& error);

// What tells one state of a file from another: a rewrite (same or another
// size, a new time of change) or a replacement by rename (another file).
struct FileStamp {
  bool exists = false;
  unsigned long long device = 0, inode = 0;
  long long size = 0, changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

}  // namespace platform
