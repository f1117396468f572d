#include "platform/sys/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace tolvane {

const Error ErrNotExist("file does not exist");
const Error ErrPermission("permission denied");
const Error ErrNotRegular("not a regular file");
const Error ErrTooLarge("file too large");
const Error ErrNoSpace("no space left on device");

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
  std::string text = op + " " + path + ": " + std::strerror(err);
  switch (err) {
    case ENOENT:
      return Error(std::move(text), ErrNotExist);
    case EACCES:
    case EPERM:
    case EROFS:
      return Error(std::move(text), ErrPermission);
    case ENOSPC:
    case EDQUOT:
      return Error(std::move(text), ErrNoSpace);
    case EISDIR:
      return Error(std::move(text), ErrNotRegular);
    default:
      return Error(std::move(text));
  }
}

const char* fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

// Nothing but a regular file of at most max bytes.
std::optional<Error> checkGameFile(const std::string& path, const struct stat& st, size_t max) {
  if (!S_ISREG(st.st_mode)) {
    return Error("open " + path + ": not a regular file (" + fileKind(st.st_mode) + ")",
                 ErrNotRegular);
  }
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > max) {
    return Error("open " + path + ": file too large (" + std::to_string(st.st_size) +
                     " bytes, at most " + std::to_string(max) + ")",
                 ErrTooLarge);
  }
  return std::nullopt;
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

Result<InputFile> InputFile::Open(const std::string& path, size_t maxBytes) {
  // Looked at before opening, so that opening has no effect on a device; looked at again on the
  // open file, which may have been swapped in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return sysError("open", path, errno);
  if (auto err = checkGameFile(path, st, maxBytes)) return *err;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return sysError("open", path, errno);
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return sysError("open", path, err);
  }
  if (auto err = checkGameFile(path, st, maxBytes)) {
    ::close(fd);
    return *err;
  }
  return InputFile(fd, path, static_cast<size_t>(st.st_size), maxBytes);
}

InputFile::InputFile(InputFile&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      path_(std::move(o.path_)),
      size_(o.size_),
      max_(o.max_),
      done_(o.done_) {}

InputFile& InputFile::operator=(InputFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
    path_ = std::move(o.path_);
    size_ = o.size_;
    max_ = o.max_;
    done_ = o.done_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<size_t> InputFile::Read(uint8_t* buf, size_t n) {
  if (n == 0) return size_t{0};
  // One byte past the limit is enough to see that the file grew too large.
  const size_t want = std::min(n, max_ + 1 - done_);
  for (;;) {
    ssize_t got = ::read(fd_, buf, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return sysError("read", path_, errno);
    }
    done_ += static_cast<size_t>(got);
    if (done_ > max_) {
      return Error(
          "read " + path_ + ": file too large (grew past " + std::to_string(max_) + " bytes)",
          ErrTooLarge);
    }
    return static_cast<size_t>(got);
  }
}

Result<std::vector<uint8_t>> ReadGameFile(const std::string& path, size_t maxBytes) {
  auto f = InputFile::Open(path, maxBytes);
  if (!f) return f.error();
  std::vector<uint8_t> data(f->Size());
  size_t have = 0;
  for (;;) {
    if (have == data.size()) data.resize(have + std::max<size_t>(4096, have / 2));
    auto got = f->Read(data.data() + have, data.size() - have);
    if (!got) return got.error();
    if (*got == 0) break;
    have += *got;
  }
  data.resize(have);
  return data;
}

Result<std::vector<uint8_t>> DiskTree::Open(std::string_view path) const {
  return ReadGameFile(root_.empty() ? std::string(path) : JoinPath(root_, path));
}

Result<std::vector<uint8_t>> EmbeddedTree::Open(std::string_view path) const {
  const std::string clean = CleanPath(path);
  for (const EmbeddedFile& f : files_) {
    if (f.Path == clean) return std::vector<uint8_t>(f.Data.begin(), f.Data.end());
  }
  return Error("open " + std::string(path) + ": file does not exist", ErrNotExist);
}

namespace {

std::string baseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Not empty, and only digits (or letters and digits).
bool allOf(std::string_view s, bool lettersToo) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    return lettersToo ? std::isalnum(u) != 0 : std::isdigit(u) != 0;
  });
}

// The temporary files of path's interrupted writes: this version's path + ".tmp.PID.N", an older
// one's fixed path + ".tmp", and the oldest one's path + ".tmp-" and six random characters. Only
// called under the directory's lock, when no other write is under way.
void removeLeftovers(const std::string& path) {
  DIR* d = ::opendir(dirOf(path).c_str());
  if (d == nullptr) return;
  const std::string base = baseOf(path) + ".tmp";
  while (const struct dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name.substr(0, base.size()) != base) continue;
    std::string_view tail = name.substr(base.size());
    bool ours = tail.empty();
    if (tail.size() == 7 && tail[0] == '-') ours = allOf(tail.substr(1), true);
    if (tail.size() > 3 && tail[0] == '.') {
      const size_t dot = tail.find('.', 1);
      ours = dot != std::string_view::npos && allOf(tail.substr(1, dot - 1), false) &&
             allOf(tail.substr(dot + 1), false);
    }
    if (ours) ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

#ifndef __EMSCRIPTEN__
// How long a write waits for another one of the same folder (another copy of the game saving).
constexpr auto kLockWait = std::chrono::seconds(10);

// An advisory lock on the target's folder, held while one write there is under way: writers in
// other processes and threads take turns, so no two share a temporary file or race the cleanup.
class dirLock {
 public:
  explicit dirLock(const std::string& dir) {
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
      err_ = errno;
      return;
    }
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until) {
        err_ = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~dirLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  dirLock(const dirLock&) = delete;
  dirLock& operator=(const dirLock&) = delete;
  int error() const { return err_; }

 private:
  int fd_ = -1;
  int err_ = 0;
};
#endif

std::atomic<unsigned long> writeCounter{0};

}  // namespace

std::optional<Error> WriteFileAtomic(const std::string& path, std::span<const uint8_t> data,
                                     unsigned mode) {
#ifndef __EMSCRIPTEN__
  dirLock lock(dirOf(path));
  if (lock.error() != 0) return sysError("lock the folder of", path, lock.error());
#endif
  // No other write is under way: whatever an interrupted one left (a file, or a link or FIFO put
  // in its place) goes, so at most the one of a write stopped mid-way is ever left.
  removeLeftovers(path);
  // A name of this write alone; the exclusive create never follows a link or blocks.
  const std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." +
                          std::to_string(writeCounter.fetch_add(1) + 1);
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return sysError("open", tmp, errno);
  // The kernel applies the umask, as for a plain create.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(mode & 07777));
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
#ifndef __EMSCRIPTEN__
  // Make the rename itself durable; a failure here cannot undo the write, so it is not reported.
  int dfd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
#endif
#ifdef __EMSCRIPTEN__
  persistFiles();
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
