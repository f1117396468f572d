#include "platform/sys/process.h"

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <cstring>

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

}  // namespace tolvane
