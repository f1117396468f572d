// Read-only file trees (the disk or an embedded tree compiled into the program) and the few
// writing operations save files need.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace tolvane {

class FileTree {
 public:
  virtual ~FileTree() = default;
  // The whole file at a slash-separated relative path.
  virtual Result<std::vector<uint8_t>> Open(std::string_view path) const = 0;
};

// Files relative to root (the working directory when root is empty).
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
// Writes a whole file so that it is always either the old content or the new one: the bytes go to
// a temporary file in the same directory, are flushed to disk and renamed over the target.
std::optional<Error> WriteFileAtomic(const std::string& path, std::span<const uint8_t> data,
                                     unsigned mode);
std::optional<Error> MakeDirs(const std::string& path, unsigned mode);
// Joins with "/" and cleans "." and ".." elements and doubled slashes.
std::string JoinPath(std::string_view a, std::string_view b);
std::string CleanPath(std::string_view p);

}  // namespace tolvane
