// GAME --dev: the window, with the game's files watched while the author changes them. A
// changed picture or sound is read again at the next frame; any other file the content read
// (texts), or a rebuilt content module, builds the content anew with the player's place kept.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_builder.h"
#include "engine/run/loop.h"
#include "platform/sys/files.h"
#include "platform/sys/watch.h"

namespace tolvane {

class Game;

// Where a path of the game's asset tree lies on the disk while the author edits it.
struct AssetRoot {
  std::string Prefix;  // of the tree's paths
  std::string Dir;     // the folder holding them, the working directory when empty
};

// The disk under the roots first, the game's own tree (or the disk as it is) for what is not
// there. Remembers each disk file it read, from any thread.
class DevAssetTree : public FileTree {
 public:
  DevAssetTree(std::vector<AssetRoot> roots, const FileTree* fallback)
      : roots_(std::move(roots)), fallback_(fallback) {}
  Result<std::vector<uint8_t>> Open(std::string_view path) const override;
  // Where path would be on the disk, or empty when no root holds it.
  std::string DiskPath(std::string_view path) const;
  std::vector<std::string> TakeRead();
  void SetFallback(const FileTree* t) { fallback_ = t; }
  const FileTree* Fallback() const { return fallback_; }

 private:
  std::vector<AssetRoot> roots_;
  const FileTree* fallback_;
  mutable std::mutex mu_;
  mutable std::set<std::string> read_;
};

// New content from a rebuilt module: its builder, and what must outlive every game it built.
struct ModuleContent {
  std::shared_ptr<void> Keep;  // first here: it goes after the builder, whose code it holds
  GameBuilder Build;
};
using ModuleLoader = std::function<Result<ModuleContent>()>;

// The loop of GAME --dev, driven by a backend like the engine itself.
class DevSession : public LoopHandler {
 public:
  struct Options {
    std::vector<AssetRoot> Roots;  // none: the working directory
    std::string ModulePath;        // watched and loaded with LoadModule when not empty
    ModuleLoader LoadModule;
  };
  DevSession(GameBuilder build, Options opt);
  ~DevSession() override;
  // Builds the game and starts it as Run would; the asset tree is this session's until it goes.
  std::optional<Error> Start();

  std::pair<int, int> Layout(int w, int h) override { return engine_->Layout(w, h); }
  std::optional<Error> Update(const FrameInput& in) override;
  void Draw(Image& screen) override { engine_->Draw(screen); }
  std::optional<bool> TakeFullscreenRequest() override { return engine_->TakeFullscreenRequest(); }

  Game& Current() { return *game_; }
  // Looks at the watched files now, as each update does, and reloads what changed.
  void CheckFiles();
  // What the last reload said (on standard error; a failure also on the status line).
  const std::string& LastMessage() const { return lastMessage_; }

 private:
  std::optional<Error> rebuild(const GameBuilder& build);
  void reloadModule();
  void watchAssets();
  void report(const std::string& text);
  void fail(const std::string& where, const std::string& why);

  GameBuilder build_;
  Options opt_;
  ModuleContent module_;
  std::unique_ptr<DevAssetTree> tree_;
  const FileTree* previousTree_ = nullptr;
  std::unique_ptr<Game> game_;
  std::unique_ptr<engine> engine_;
  FileWatch watch_;
  // Disk file -> the asset names that read it; files read but in no asset are content files.
  std::map<std::string, std::vector<std::string>> pictures_, sounds_;
  std::string lastMessage_;
};

int DevCommand(const struct CommandArgs& a, const GameBuilder& build);

// The dev host's side of Main: while it loads a module, the module's main hands its builder
// here (true) instead of running a mode.
bool CaptureModuleBuilder(const GameBuilder& build);

}  // namespace tolvane
