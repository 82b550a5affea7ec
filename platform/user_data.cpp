/*
 * Locates the per-user data folder from the environment, creates folder chains, replaces files
 * whole and takes stamps for noticing changed files. The functions share no state.
 * UserDataDirectory just computes a path, so its result has to pass through MakeDirectories before
 * something is written there.
 */
#include "platform/user_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/replacing_file.h"

namespace platform {

std::string UserDataDirectory() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    base = std::string(home) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/tavo";
}

bool MakeDirectories(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no folder given";
    return false;
  }
  // Makes one prefix at a time, parents first: "/a/b" yields "/a" at 2 and "/a/b" at 4. Starting
  // at 1 skips the empty prefix before a leading slash.
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    struct stat status;
    if (::stat(part.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) continue;
      error = part + ": not a folder";
      return false;
    }
    // Another process may create the folder between stat and mkdir, so EEXIST counts as success.
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& content, std::string& error) {
  ReplacingFileSink sink(path);
  if (sink.IsOpen() && sink.Write(content.data(), content.size()) && sink.Commit()) return true;
  // EIO stands in when the sink recorded no errno, so the message doesn't read as success.
  error = path + ": " + std::strerror(sink.Error() != 0 ? sink.Error() : EIO);
  return false;
}

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat status;
  // A file that cannot be examined keeps the default stamp, so two such stamps compare equal.
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return stamp;
  stamp.exists = true;
  stamp.device = status.st_dev;
  stamp.inode = status.st_ino;
  stamp.size = status.st_size;
  stamp.changedSeconds = status.st_mtim.tv_sec;
  stamp.changedNanoseconds = status.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace platform
