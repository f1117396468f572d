/*
 * Picks the backend for the whole process: an installed override wins, otherwise the platform's
 * own is built on first need and kept until exit.
 */
#include "platform/window/backend.h"

namespace tolvane {

const Error ErrTermination("termination");

namespace {
Backend* defaultOverride = nullptr;
}

Backend& DefaultBackend() {
  if (defaultOverride != nullptr) return *defaultOverride;
#ifdef __EMSCRIPTEN__
  static std::unique_ptr<Backend> window = NewWebBackend();
#else
  static std::unique_ptr<Backend> window = NewSdlBackend();
#endif
  return *window;
}

void SetDefaultBackend(Backend* b) {
  defaultOverride = b;
}

}  // namespace tolvane
