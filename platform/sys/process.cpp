#include "platform/sys/process.h"

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/syscall.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <utility>

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace tolvane {

Result<int> RunProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return Error("run: no program");
#ifdef __EMSCRIPTEN__
  return Error("run " + argv[0] + ": no programs in a browser");
#else
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return Error("run " + argv[0] + ": " + std::strerror(rc));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Error("run " + argv[0] + ": " + std::strerror(errno));
  }
  if (!WIFEXITED(status)) return Error("run " + argv[0] + ": ended by a signal");
  return WEXITSTATUS(status);
#endif
}

namespace {

// The live directories, in fixed storage a signal handler may read: a slot is filled before it
// is marked used and cleared after it is marked free.
constexpr int kTempSlots = 16;
constexpr size_t kTempPathMax = 4096;
char tempPaths[kTempSlots][kTempPathMax];
std::atomic<bool> tempUsed[kTempSlots];
std::mutex tempMutex;
bool handlersInstalled = false;

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Depth-first removal with raw system calls only (no allocation, no stdio, no locks).
struct direntry64 {
  uint64_t ino;
  int64_t off;
  unsigned short reclen;
  unsigned char type;
  char name[1];
};

// True when name is gone.
bool removeTreeAt(int parent, const char* name, int depth) {
  if (::unlinkat(parent, name, 0) == 0) return true;
  if (errno != EISDIR || depth > 8) return false;
  int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(8) char buf[4096];
  // Passes over the directory until one removes nothing: entries vanish under the cursor.
  for (bool removed = true; removed;) {
    removed = false;
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
      const long n = ::syscall(SYS_getdents64, fd, buf, sizeof buf);
      if (n <= 0) break;
      for (long off = 0; off < n;) {
        const auto* e = reinterpret_cast<const direntry64*>(buf + off);
        off += e->reclen;
        const char* en = e->name;
        if (en[0] == '.' && (en[1] == 0 || (en[1] == '.' && en[2] == 0))) continue;
        if (removeTreeAt(fd, en, depth + 1)) removed = true;
      }
    }
  }
  ::close(fd);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}
#endif

void removeTree(const char* path) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  removeTreeAt(AT_FDCWD, path, 0);
#else
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
#endif
}

void onStopSignal(int sig) {
  const int saved = errno;
  RemoveTempDirsNow();
  errno = saved;
  // Ended by the signal, as the caller expects.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  // exit() runs no destructors of the objects on the stack.
  std::atexit(RemoveTempDirsNow);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    ::sigaction(sig, nullptr, &old);
    // A signal the caller chose to ignore stays ignored (nohup).
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

std::string TempRoot() {
  const char* env = std::getenv("TMPDIR");
  struct stat st {};
  if (env && *env && ::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) return env;
  return "/tmp";
}

Result<TempDir> TempDir::Make(std::string_view prefix) {
  std::string tmpl = TempRoot();
  if (tmpl.back() != '/') tmpl += '/';
  tmpl.append(prefix);
  tmpl += "-XXXXXX";
  if (tmpl.size() >= kTempPathMax) return Error("make a temporary folder: the path is too long");
  std::lock_guard<std::mutex> lock(tempMutex);
  int slot = -1;
  for (int i = 0; i < kTempSlots && slot < 0; ++i) {
    if (!tempUsed[i].load()) slot = i;
  }
  if (slot < 0) return Error("make a temporary folder: too many at once");
  // Handlers first and the slot marked before the folder exists: a signal at any moment finds it.
  installHandlers();
  char* path = tempPaths[slot];
  std::memcpy(path, tmpl.c_str(), tmpl.size() + 1);
  tempUsed[slot].store(true);
  if (!::mkdtemp(path)) {
    const int err = errno;
    tempUsed[slot].store(false);
    return Error("make a temporary folder in " + TempRoot() + ": " + std::strerror(err));
  }
  return TempDir(path, slot);
}

TempDir::TempDir(TempDir&& o) noexcept
    : path_(std::move(o.path_)), slot_(std::exchange(o.slot_, -1)) {}

TempDir& TempDir::operator=(TempDir&& o) noexcept {
  if (this != &o) {
    remove();
    path_ = std::move(o.path_);
    slot_ = std::exchange(o.slot_, -1);
  }
  return *this;
}

TempDir::~TempDir() {
  remove();
}

void TempDir::remove() {
  if (slot_ < 0) return;
  std::lock_guard<std::mutex> lock(tempMutex);
  tempUsed[slot_].store(false);
  removeTree(path_.c_str());
  slot_ = -1;
}

void RemoveTempDirsNow() {
  for (int i = 0; i < kTempSlots; ++i) {
    if (tempUsed[i].exchange(false)) removeTree(tempPaths[i]);
  }
}

}  // namespace tolvane
