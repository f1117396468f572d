#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tolvane {

namespace {

#ifdef __EMSCRIPTEN__
// In the browser the files live in memory; the page mounted its persistent storage under the
// working folder. Each commit writes every change since the last in one storage transaction,
// so a replaced file is stored whole or not at all; commits never overlap.
// clang-format off
EM_JS(void, persistFiles, (), {
  const P = Module.tolvanePersist || (Module.tolvanePersist = {busy : false, again : false, done : 0});
  function commit() {
    P.busy = true;
    FS.syncfs(false, err => {
      if (err) console.warn("saving to the browser's storage failed: " + err);
      P.busy = false;
      P.done++;
      if (P.again) { P.again = false; commit(); }
    });
  }
  if (P.busy) P.again = true; else commit();
});
// clang-format on
#endif

Error sysError(const std::string& op, const std::string& path, int err) {
  return Error(op + " " + path + ": " + std::strerror(err));
}

std::string dirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

Result<std::vector<uint8_t>> ReadFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return sysError("open", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return sysError("read", path, EISDIR);
  }
  std::vector<uint8_t> data;
  if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  uint8_t buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return sysError("read", path, err);
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
  }
  ::close(fd);
  return data;
}

Result<std::vector<uint8_t>> DiskTree::Open(std::string_view path) const {
  return ReadFile(root_.empty() ? std::string(path) : JoinPath(root_, path));
}

Result<std::vector<uint8_t>> EmbeddedTree::Open(std::string_view path) const {
  const std::string clean = CleanPath(path);
  for (const EmbeddedFile& f : files_) {
    if (f.Path == clean) return std::vector<uint8_t>(f.Data.begin(), f.Data.end());
  }
  return Error("open " + std::string(path) + ": file does not exist");
}

std::optional<Error> WriteFileAtomic(const std::string& path, std::span<const uint8_t> data,
                                     unsigned mode) {
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return sysError("open", path, errno);
  auto fail = [&](const char* op, int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return sysError(op, path, err);
  };
  const uint8_t* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("write", errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  // mkstemp makes the file 0600; give it the asked-for bits as a plain create would, umask applied.
#ifdef __EMSCRIPTEN__
  // The browser's C library reports a mask of 0777 that its file system never applies: taken
  // at its word it would store the save unreadable, and the next page load could not load it.
  const mode_t mask = 0;
#else
  mode_t mask = ::umask(0);
  ::umask(mask);
#endif
  if (::fchmod(fd, static_cast<mode_t>(mode & 07777 & ~mask)) != 0) return fail("chmod", errno);
#ifndef __EMSCRIPTEN__
  // (In the browser the file is in memory; persistFiles below commits it to storage, and a
  // sync there would try to suspend the program in the middle of an update.)
  if (::fsync(fd) != 0) return fail("sync", errno);
#endif
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return sysError("close", path, err);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return sysError("rename", path, err);
  }
#ifdef __EMSCRIPTEN__
  persistFiles();
#else
  // Make the rename itself durable; a failure here cannot undo the write, so it is not reported.
  int dfd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#endif
  return std::nullopt;
}

std::optional<Error> MakeDirs(const std::string& path, unsigned mode) {
  if (path.empty()) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    return sysError("mkdir", path, ENOTDIR);
  }
  std::string parent = dirOf(path);
  if (parent != path && parent != "." && parent != "/") {
    if (auto err = MakeDirs(parent, mode)) return err;
  }
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0) {
    int err = errno;
    // Lost a race with another creator, or the path ended in "/" or "/.".
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
    return sysError("mkdir", path, err);
  }
  return std::nullopt;
}

std::string CleanPath(std::string_view p) {
  if (p.empty()) return ".";
  const bool rooted = p[0] == '/';
  std::vector<std::string_view> parts;
  size_t dotdots = 0;  // leading ".." elements kept in a relative path
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string_view::npos) j = p.size();
    std::string_view e = p.substr(i, j - i);
    i = j + 1;
    if (e.empty() || e == ".") continue;
    if (e == "..") {
      if (parts.size() > dotdots) {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(e);
        dotdots++;
      }
      continue;
    }
    parts.push_back(e);
  }
  std::string out = rooted ? "/" : "";
  for (size_t k = 0; k < parts.size(); k++) {
    if (k > 0) out += '/';
    out += parts[k];
  }
  if (out.empty()) return ".";
  return out;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return "";
  if (a.empty()) return CleanPath(b);
  if (b.empty()) return CleanPath(a);
  std::string s(a);
  s += '/';
  s += b;
  return CleanPath(s);
}

}  // namespace tolvane
