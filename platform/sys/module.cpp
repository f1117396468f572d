/*
 * Copies a shared library into a temporary folder, loads the copy and hands out its symbols. Open
 * names the copy, loads it and gives handle and file to one LoadedModule, whose destructor unloads
 * the code and deletes the copy. An address from Symbol must therefore not be used after its
 * module is gone.
 */
#include "platform/sys/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/sys/process.h"

namespace tolvane {

namespace {

// One folder for the copies of this process, removed when it ends.
const std::string* copiesDir() {
  // Made on the first call and kept, failure included: once Make fails, every later Open fails
  // too.
  static auto dir = TempDir::Make("tolvane-modules");
  return dir ? &dir->Path() : nullptr;
}

}  // namespace

Result<std::unique_ptr<LoadedModule>> LoadedModule::Open(const std::string& path) {
  const std::string* dir = copiesDir();
  if (dir == nullptr) return Error("cannot make a folder for module copies");
  // The serial keeps names apart: loading game.so twice gives 1-game.so and 2-game.so.
  static std::atomic<int> serial{0};
  const std::string copy =
      *dir + "/" + std::to_string(++serial) + "-" + std::filesystem::path(path).filename().string();
  std::error_code ec;
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return Error(path + ": " + ec.message());
  void* handle = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    std::filesystem::remove(copy, ec);
    std::string text = why ? why : "cannot load";
    // The loader names the private copy, which the caller does not know: left out.
    if (text.rfind(copy + ": ", 0) == 0) text.erase(0, copy.size() + 2);
    return Error(text);
  }
  return std::unique_ptr<LoadedModule>(new LoadedModule(handle, copy));
}

LoadedModule::~LoadedModule() {
  ::dlclose(handle_);
  std::error_code ec;
  std::filesystem::remove(copy_, ec);
}

void* LoadedModule::Symbol(const std::string& name) const {
  return ::dlsym(handle_, name.c_str());
}

}  // namespace tolvane
