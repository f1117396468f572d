// Read-only file trees (the disk or an embedded tree compiled into the program) and the few
// writing operations save files need.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/error.h"

namespace tolvane {

class FileTree {
 public:
  virtual ~FileTree() = default;
  // The whole file at a slash-separated relative path.
  virtual Result<std::vector<uint8_t>> Open(std::string_view path) const = 0;
};

// Files relative to root (the working directory when root is empty), read as game files.
class DiskTree : public FileTree {
 public:
  explicit DiskTree(std::string root = "") : root_(std::move(root)) {}
  Result<std::vector<uint8_t>> Open(std::string_view path) const override;

 private:
  std::string root_;
};

struct EmbeddedFile {
  std::string_view Path;
  std::span<const uint8_t> Data;
};

// Files compiled into the program (see tolvane_embed in cmake/embed.cmake).
class EmbeddedTree : public FileTree {
 public:
  explicit EmbeddedTree(std::span<const EmbeddedFile> files) : files_(files) {}
  Result<std::vector<uint8_t>> Open(std::string_view path) const override;
  std::span<const EmbeddedFile> Files() const { return files_; }

 private:
  std::span<const EmbeddedFile> files_;
};

Result<std::vector<uint8_t>> ReadFile(const std::string& path);

// Files the game reads on its own (save slots, pictures and sounds from the disk) come from
// outside: a FIFO or a device would block the game's only thread or never end, and a huge file
// would stall it. They are opened without blocking, and refused unless they are regular files of
// at most the limit.
inline constexpr size_t MaxGameFileBytes = size_t{16} << 20;

// Wrapped by the errors of game-file reads, so callers can tell the player why.
extern const Error ErrNotExist;    // no such file (a dangling link included)
extern const Error ErrPermission;  // the system refused access
extern const Error ErrNotRegular;  // a directory, FIFO, socket or device
extern const Error ErrTooLarge;    // above the limit
extern const Error ErrNoSpace;     // the disk or the quota is full (writing)

// A game file open for reading, read in pieces.
class InputFile {
 public:
  static Result<InputFile> Open(const std::string& path, size_t maxBytes = MaxGameFileBytes);
  InputFile(InputFile&& o) noexcept;
  InputFile& operator=(InputFile&& o) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Up to n bytes; 0 at the end. Fails when the file grows past the limit while being read.
  Result<size_t> Read(uint8_t* buf, size_t n);
  // The size when it was opened.
  size_t Size() const { return size_; }

 private:
  InputFile(int fd, std::string path, size_t size, size_t max)
      : fd_(fd), path_(std::move(path)), size_(size), max_(max) {}
  int fd_ = -1;
  std::string path_;
  size_t size_ = 0;
  size_t max_ = 0;
  size_t done_ = 0;
};

// The whole of a game file, checked as InputFile::Open checks it.
Result<std::vector<uint8_t>> ReadGameFile(const std::string& path,
                                          size_t maxBytes = MaxGameFileBytes);
// Writes a whole file so that it is always either the old content or the new one: the bytes go to
// a temporary file of this write alone (path + ".tmp.PID.N") in the same directory, are flushed to
// disk and renamed over the target. Writes into one directory take turns under an advisory lock
// on it (across processes and threads; one waits up to 10 s), and each first removes what
// interrupted writes left, so at most one such file is ever left beside a target.
std::optional<Error> WriteFileAtomic(const std::string& path, std::span<const uint8_t> data,
                                     unsigned mode);
std::optional<Error> MakeDirs(const std::string& path, unsigned mode);
// Joins with "/" and cleans "." and ".." elements and doubled slashes.
std::string JoinPath(std::string_view a, std::string_view b);
std::string CleanPath(std::string_view p);

}  // namespace tolvane
