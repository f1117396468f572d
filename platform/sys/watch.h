// Files watched for changes while an author works on a running game: polled, so it behaves the
// same on every desktop system and needs no descriptor per file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tolvane {

// What tells two versions of a file apart without reading it.
struct FileStamp {
  bool exists = false;
  int64_t mtimeNs = 0;
  int64_t size = 0;
  uint64_t inode = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp StampOf(const std::string& path);

class FileWatch {
 public:
  // Starts watching path as it is now; a path already watched keeps its state.
  void Add(const std::string& path);
  bool Watching(const std::string& path) const { return files_.count(path) > 0; }
  // The paths whose stamp differs from the one last reported (or added) and was the same at the
  // previous poll too: a file is reported once its writer has stopped, never half written.
  std::vector<std::string> Poll();

 private:
  struct watched {
    FileStamp reported;
    FileStamp seen;
  };
  std::map<std::string, watched> files_;
};

}  // namespace tolvane
