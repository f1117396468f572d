// Code loaded at run time from a shared library: a game's content rebuilt while it runs.
#pragma once

#include <memory>
#include <string>

#include "platform/sys/error.h"

namespace tolvane {

class LoadedModule {
 public:
  // Loads a private copy of the library at path, so a rebuild that writes over the file never
  // changes code already running, and the system loader cannot hand back the copy it has
  // already. Every symbol is resolved now: a library that needs one the program lacks fails
  // here, not later in the middle of a frame.
  static Result<std::unique_ptr<LoadedModule>> Open(const std::string& path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // The address of an exported C symbol, or null.
  void* Symbol(const std::string& name) const;

 private:
  LoadedModule(void* handle, std::string copy) : handle_(handle), copy_(std::move(copy)) {}
  void* handle_;
  std::string copy_;
};

}  // namespace tolvane
