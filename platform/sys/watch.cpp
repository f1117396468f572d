/*
 * Detects file changes by comparing stat results from one poll to the next.
 */
#include "platform/sys/watch.h"

#include <sys/stat.h>

namespace tolvane {

FileStamp StampOf(const std::string& path) {
  struct stat st {};
  // A missing file gets the default stamp, so appearing and vanishing count as changes too.
  if (::stat(path.c_str(), &st) != 0) return {};
  return FileStamp{.exists = true,
                   .mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   .size = int64_t(st.st_size),
                   .inode = uint64_t(st.st_ino)};
}

void FileWatch::Add(const std::string& path) {
  if (files_.count(path)) return;
  const FileStamp now = StampOf(path);
  files_.emplace(path, watched{now, now});
}

std::vector<std::string> FileWatch::Poll() {
  std::vector<std::string> changed;
  for (auto& [path, w] : files_) {
    const FileStamp now = StampOf(path);
    // A change first seen in one poll only updates seen; the next poll reports it if the stamp has
    // held.
    const bool settled = now == w.seen;
    w.seen = now;
    if (settled && now != w.reported) {
      w.reported = now;
      changed.push_back(path);
    }
  }
  return changed;
}

}  // namespace tolvane
