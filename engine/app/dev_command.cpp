// GAME --dev [--assets DIR]
// Not in the page: it has no files to watch nor modules to load.
#if !defined(__EMSCRIPTEN__)
#include <algorithm>
#include <utility>

#include "engine/app/commands.h"
#include "engine/app/dev.h"
#include "engine/app/dev_host.h"
#include "engine/asset/asset.h"
#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/i18n/font.h"
#include "engine/i18n/text.h"
#include "engine/play/script.h"
#include "engine/run/preload.h"
#include "engine/state/save.h"
#include "platform/sys/system.h"
#include "platform/window/backend.h"

namespace tolvane {

Result<std::vector<uint8_t>> DevAssetTree::Open(std::string_view path) const {
  const std::string disk = DiskPath(path);
  if (!disk.empty()) {
    auto bytes = ReadGameFile(disk);
    {
      std::lock_guard lock(mu_);
      read_.insert(disk);  // absent too: it may be added
    }
    if (bytes || !bytes.error().Is(ErrNotExist)) return bytes;
  }
  if (fallback_ != nullptr) return fallback_->Open(path);
  if (!disk.empty()) return ErrNotExist;
  return ReadGameFile(std::string(path));
}

std::string DevAssetTree::DiskPath(std::string_view path) const {
  for (const AssetRoot& r : roots_) {
    if (path.substr(0, r.Prefix.size()) != r.Prefix) continue;
    const std::string_view rest = path.substr(r.Prefix.size());
    return r.Dir.empty() ? CleanPath(rest) : JoinPath(r.Dir, rest);
  }
  return "";
}

std::vector<std::string> DevAssetTree::TakeRead() {
  std::lock_guard lock(mu_);
  std::vector<std::string> out(read_.begin(), read_.end());
  read_.clear();
  return out;
}

DevSession::DevSession(GameBuilder build, Options opt)
    : build_(std::move(build)), opt_(std::move(opt)) {
  if (opt_.Roots.empty()) opt_.Roots.push_back(AssetRoot{});
}

DevSession::~DevSession() {
  // The game first: its decodes read the tree, and its code may live in the module.
  engine_.reset();
  game_.reset();
  build_ = nullptr;
  if (tree_) AssetFS = previousTree_;
}

std::optional<Error> DevSession::Start() {
  previousTree_ = AssetFS;
  tree_ = std::make_unique<DevAssetTree>(opt_.Roots, AssetFS);
  AssetFS = tree_.get();
  game_ = build_();
  UsePlayerSettings(*game_);
  if (auto err = prepareRun(*game_)) return err;
  engine_ = std::make_unique<engine>(*game_);
  if (!opt_.ModulePath.empty()) watch_.Add(opt_.ModulePath);
  watchAssets();
  return std::nullopt;
}

void DevSession::watchAssets() {
  pictures_.clear();
  sounds_.clear();
  game_->AssetManager->Each([&](const Asset& a) {
    const std::string disk = tree_->DiskPath(a.Path);
    if (disk.empty()) return;
    (a.Kind == AssetAudio ? sounds_ : pictures_)[disk].push_back(a.Name);
    watch_.Add(disk);
  });
}

std::optional<Error> DevSession::Update(const FrameInput& in) {
  CheckFiles();
  return engine_->Update(in);
}

void DevSession::CheckFiles() {
  for (const std::string& p : tree_->TakeRead()) watch_.Add(p);
  bool content = false, module = false;
  for (const std::string& path : watch_.Poll()) {
    if (path == opt_.ModulePath) {
      // Gone for a moment while the linker writes it anew: the new file is reported later.
      module = StampOf(path).exists;
    } else if (auto pic = pictures_.find(path); pic != pictures_.end()) {
      game_->rt().draw.loaded->reload(*game_->AssetManager, pic->second);
      report("reloaded " + path);
    } else if (auto snd = sounds_.find(path); snd != sounds_.end()) {
      for (const std::string& n : snd->second) game_->Audio.reload(n);
      report("reloaded " + path);
    } else {
      content = true;  // read by the content as it was built: a text, a table
    }
  }
  if (module) {
    reloadModule();
  } else if (content) {
    if (auto err = rebuild(build_)) {
      fail("", err->Text());
    } else {
      report("content rebuilt");
    }
  }
}

void DevSession::reloadModule() {
  if (!opt_.LoadModule) return;
  const FileTree* fallback = tree_->Fallback();
  auto loaded = opt_.LoadModule();
  // Loading ran the module's main, which may have pointed the asset tree at its own.
  if (AssetFS != tree_.get()) {
    tree_->SetFallback(AssetFS);
    AssetFS = tree_.get();
  }
  if (!loaded) {
    tree_->SetFallback(fallback);
    fail(opt_.ModulePath + ": ", loaded.error().Text());
    return;
  }
  if (auto err = rebuild(loaded->Build)) {
    tree_->SetFallback(fallback);
    fail(opt_.ModulePath + ": ", err->Text());
    return;
  }
  // The old module goes after the games it built.
  build_ = std::move(loaded->Build);
  module_ = std::move(*loaded);
  report("reloaded " + opt_.ModulePath);
}

// The player's place, saved in memory as a save slot would hold it, loaded into the new content.
std::optional<Error> DevSession::rebuild(const GameBuilder& build) {
  std::unique_ptr<Game> next = build ? build() : nullptr;
  if (!next) return Error("the content built no game");
  UsePlayerSettings(*next);
  if (auto err = prepareContent(*next)) return err;
  auto text = encodeSave(buildSave(*game_));
  if (!text) return text.error();
  auto doc = decodeSave(*text);
  if (!doc) return doc.error();
  // applySave runs the new content's Game.Migrate when the save's game version differs.
  next->rt().stage = game_->rt().stage;
  if (auto err = applySave(*next, *doc)) return err;
  next->rt().log = game_->rt().log;
  prefetchFirstFrame(*next);
  auto nextEngine = std::make_unique<engine>(*next);
  nextEngine->drawnOnce = true;
  engine_ = std::move(nextEngine);
  std::swap(game_, next);
  next.reset();
  watchAssets();
  return std::nullopt;
}

void DevSession::report(const std::string& text) {
  lastMessage_ = text;
  WriteStderr(FormatLogStamp(Now()) + " dev: " + text + "\n");
}

// The whole of it in the log; on the status line, one line of the screen, the reason first.
void DevSession::fail(const std::string& where, const std::string& why) {
  report("reload failed: " + where + why);
  std::string shown = why.rfind("tolvane: ", 0) == 0 ? why.substr(9) : why;
  const size_t fits = static_cast<size_t>(std::max(game_->Width / GlyphW - 2, 8));
  if (shown.size() + 15 <= fits) shown = "reload failed: " + shown;
  if (shown.size() > fits) shown = shown.substr(0, fits - 3) + "...";
  game_->FlashLine(plain(shown));
}

int DevCommand(const CommandArgs& a, const GameBuilder& build) {
  DevSession::Options opt;
  for (size_t i = 0; i < a.args.size(); ++i) {
    if (a.args[i] == "--assets" && i + 1 < a.args.size()) {
      opt.Roots.push_back(AssetRoot{"", a.args[++i]});
    } else if (a.args[i] == "--module" && i + 1 < a.args.size()) {
      opt.ModulePath = a.args[++i];
    } else {
      return UsageError(a, "unknown option " + ClipForMessage(a.args[i]) + " for --dev");
    }
  }
  if (const DevHostConfig* host = ActiveDevHost()) {
    if (opt.Roots.empty()) opt.Roots = host->AssetRoots;
    if (opt.ModulePath.empty()) opt.ModulePath = host->Module;
    opt.LoadModule = [path = opt.ModulePath] { return LoadModuleContent(path); };
  } else if (!opt.ModulePath.empty()) {
    return UsageError(a, "--module needs the game's dev host (tolvane_add_game ... DEV_MODULE)");
  }
  DevSession s(build, std::move(opt));
  if (auto err = s.Start()) {
    WriteStderr(FormatLogStamp(Now()) + " " + err->Text() + "\n");
    return 1;
  }
  WindowConfig cfg;
  Game& g = s.Current();
  const int scale = g.WindowScale >= 1 ? g.WindowScale : 4;
  cfg.Width = g.Width * scale;
  cfg.Height = g.Height * scale;
  cfg.Title = g.Title + " (dev)";
  cfg.Lang = Lang;
  auto err = DefaultBackend().Run(s, cfg);
  if (err && !err->Is(ErrTermination)) {
    WriteStderr(FormatLogStamp(Now()) + " " + err->Text() + "\n");
    return 1;
  }
  return 0;
}

}  // namespace tolvane

#endif
