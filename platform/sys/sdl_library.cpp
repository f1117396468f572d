/*
 * Opens SDL2 and SDL_mixer at run time and fills a table of function pointers for each. sdl() and
 * mixer() each run load once through a static local, so a failure stays null and is not retried.
 * Both write their reason to the one lastError under mu, so loadError() tells the latest failure.
 */
#include "platform/sys/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace tolvane::sdllib {

namespace {

std::mutex mu;
std::string lastError;

// Keeps the library for the rest of the process: SDL is never unloaded under a running thread.
template <class Table, class Fill>
const Table* load(const char* soname, Fill fill) {
  void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  std::lock_guard lock(mu);
  if (lib == nullptr) {
    const char* why = dlerror();
    lastError = why ? why : std::string(soname) + ": cannot be loaded";
    return nullptr;
  }
  static Table t;
  std::string missing;
  fill(t, [&](const char* name) {
    void* p = dlsym(lib, name);
    // Only the first absent name is kept for the message, though the remaining ones are still
    // looked up.
    if (p == nullptr && missing.empty()) missing = name;
    return p;
  });
  if (!missing.empty()) {
    lastError = std::string(soname) + ": no " + missing;
    return nullptr;
  }
  return &t;
}

#define TOLVANE_SDL_BIND(f) t.f = reinterpret_cast<decltype(t.f)>(find(#f));

}  // namespace

const Sdl* sdl() {
  static const Sdl* s = load<Sdl>(
      "libSDL2-2.0.so.0", [](Sdl& t, auto find) { TOLVANE_SDL_FUNCTIONS(TOLVANE_SDL_BIND) });
  return s;
}

const Mixer* mixer() {
  static const Mixer* m = load<Mixer>("libSDL2_mixer-2.0.so.0", [](Mixer& t, auto find) {
    TOLVANE_MIXER_FUNCTIONS(TOLVANE_SDL_BIND)
  });
  return m;
}

std::string loadError() {
  std::lock_guard lock(mu);
  return lastError;
}

}  // namespace tolvane::sdllib
