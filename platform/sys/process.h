// Running another program (a tool such as Graphviz's dot) without a shell in between, and the
// private temporary directories of a headless run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/error.h"

namespace tolvane {

// Runs argv[0], looked up on PATH, with these arguments, and waits for it. Its exit status, or an
// error when it could not be started (not installed) or did not exit normally.
Result<int> RunProgram(const std::vector<std::string>& argv);

// The folder temporary files go in: $TMPDIR when it names a directory, else /tmp.
std::string TempRoot();

// A fresh private directory PREFIX-XXXXXX under TempRoot(), removed with everything in it when
// the object goes, and also when the process ends through Fatal, SIGINT, SIGTERM or SIGHUP: a run
// that is stopped leaves nothing behind.
class TempDir {
 public:
  static Result<TempDir> Make(std::string_view prefix);
  TempDir(TempDir&& o) noexcept;
  TempDir& operator=(TempDir&& o) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& Path() const { return path_; }

 private:
  TempDir(std::string path, int slot) : path_(std::move(path)), slot_(slot) {}
  void remove();
  std::string path_;
  int slot_ = -1;  // in the table the signal handler reads
};

// Removes every live TempDir's directory; safe inside a signal handler. Fatal calls it.
void RemoveTempDirsNow();

}  // namespace tolvane
