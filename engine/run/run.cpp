#include <algorithm>

#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/i18n/text.h"
#include "engine/lint/check.h"
#include "engine/lint/texts.h"
#include "engine/run/loop.h"
#include "engine/run/preload.h"
#include "engine/util/log.h"
#include "engine/widget/default_ui.h"
#include "platform/window/backend.h"

namespace tolvane {

std::optional<Error> prepareRun(Game& g) {
  g.Audio.HoldUntilFirstFrame();
  if (auto err = prepareContent(g)) return err;
  g.rt().stage.current = g.StartStage;
  // Registered: validation passed. A copy, since world start may touch the registries.
  Stage stage = g.StageManager->MustGet(g.StartStage);
  if (stage.World) startWorld(g);
  // After the world start, so its opening sequence runs first.
  if (stage.OnEnter) queueAction(g, stage.OnEnter, "stage enter " + g.StartStage);
  // Decoded on workers while the window opens and the first update runs.
  prefetchFirstFrame(g);
  return std::nullopt;
}

std::optional<Error> prepareContent(Game& g) {
  g.Audio.attach(g.AssetManager.get());
  resolveDerived(g);
  if (auto err = g.Validate()) return err;
  // Reported, never enforced: a game that runs keeps running.
  if (DebugLog) {
    for (const Finding& f : CheckContent(g)) logf("check: %s", {f.Text()});
  }
  if (g.WidgetManager->Len() == 0) {
    RegisterDefaultUI(g);
  } else {
    OfferOptionsWithRadial(g);
  }
  if (OptionsOffered(g)) OfferLanguages(g, GameLanguages(g, GameTexts(g)));
  // lang/XX.po of the languages shown, and of those the player may switch to: the scenes
  // entered keep the texts they were given. A broken line costs its text, never the start.
  std::vector<std::string> langs;
  for (const std::string& l : {Lang, Fallback}) {
    if (!l.empty() && std::find(langs.begin(), langs.end(), l) == langs.end()) langs.push_back(l);
  }
  for (const std::string& l : g.rt().options.languages) {
    if (std::find(langs.begin(), langs.end(), l) == langs.end()) langs.push_back(l);
  }
  for (const std::string& p : ApplyTranslations(g, langs)) logf("texts: %s", {p});
  return std::nullopt;
}

std::optional<Error> Run(Game& g) {
  UsePlayerSettings(g);
  return RunWrapped(g, nullptr);
}

std::optional<Error> RunWrapped(Game& g, const std::function<LoopHandler&(LoopHandler&)>& wrap) {
  if (auto err = prepareRun(g)) return err;
  int scale = g.WindowScale >= 1 ? g.WindowScale : 4;
  WindowConfig cfg;
  cfg.Width = g.Width * scale;
  cfg.Height = g.Height * scale;
  cfg.Title = g.Title;
  cfg.Resizable = true;
  cfg.Lang = Lang;
  cfg.Fullscreen = PlayerSettings(g).Fullscreen;
  engine e(g);
  auto err = DefaultBackend().Run(wrap ? wrap(e) : e, cfg);
  // Quit ends the loop through the termination value; that is a normal end, not an error.
  if (err && err->Is(ErrTermination)) return std::nullopt;
  return err;
}

std::optional<Error> Game::Run() {
  return tolvane::Run(*this);
}

}  // namespace tolvane
