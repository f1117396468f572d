#include "engine/explore/session.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/game.h"
#include "engine/core/idle.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/play/use.h"

namespace tolvane {

std::string exploreMove::Script() const {
  if (choose) return "choose " + std::to_string(choice);
  return "use " + what + " " + hotspot;
}

void exploreSeen::merge(const exploreSeen& o) {
  tried.insert(o.tried.begin(), o.tried.end());
  answered.insert(o.answered.begin(), o.answered.end());
  nodes.insert(o.nodes.begin(), o.nodes.end());
  choices.insert(o.choices.begin(), o.choices.end());
  scenes.insert(o.scenes.begin(), o.scenes.end());
  items.insert(o.items.begin(), o.items.end());
  itemsUsed.insert(o.itemsUsed.begin(), o.itemsUsed.end());
  flags.insert(o.flags.begin(), o.flags.end());
}

bool ChooseOffered(Game& g, int n) {
  if (!AwaitingChoice(g) || !g.rt().script.queue.empty()) return false;
  const std::vector<int> offered = offeredChoices(g, g.rt().dialogs.open->Node);
  if (n < 1 || n > static_cast<int>(offered.size())) return false;
  pickChoice(g, offered[n - 1]);
  return true;
}

exploreSession::exploreSession(std::unique_ptr<Game> game) : g(std::move(game)), e(*g) {
  // Sound is of no use here, and probing for a device from several threads is not safe.
  g->Audio.noDevice = true;
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "tolvane-explore-XXXXXX").string();
  if (!ec && mkdtemp(tmpl.data())) {
    tempSaves = tmpl;
    g->SaveDir = tmpl;
  }
}

exploreSession::~exploreSession() {
  if (tempSaves.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(tempSaves, ec);
}

int exploreSession::ClickX() const {
  return g->Width / 2;
}
int exploreSession::ClickY() const {
  return g->Height / 2;
}

std::optional<Error> exploreSession::Start() {
  return prepareRun(*g);
}

std::vector<exploreMove> exploreSession::Moves() {
  std::vector<exploreMove> out;
  if (g->rt().dialogs.open) {
    if (!AwaitingChoice(*g)) return out;
    const int n = static_cast<int>(offeredChoices(*g, g->rt().dialogs.open->Node).size());
    for (int i = 1; i <= n; ++i) out.push_back({.choose = true, .choice = i});
    return out;
  }
  if (!g->OnWorldStage() || g->rt().scene.current.empty()) return out;
  std::vector<std::string> hotspots;
  for (const Hotspot* h : PointableHotspots(*g)) {
    // ApplyUse finds a hotspot by name, so only the first of a name can be pointed at.
    if (std::find(hotspots.begin(), hotspots.end(), h->Name) == hotspots.end()) {
      hotspots.push_back(h->Name);
    }
  }
  const std::vector<std::string> verbs = g->VerbManager->Names();
  std::vector<std::string> items = g->Inventory.items;
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  for (const std::string& h : hotspots) {
    for (const std::string& v : verbs) out.push_back({.what = v, .hotspot = h});
    for (const std::string& it : items) {
      // Unregistered items cannot be named in a play script (ApplyUse looks items up).
      if (g->ItemManager->Has(it) && !g->VerbManager->Has(it)) {
        out.push_back({.what = it, .hotspot = h});
      }
    }
  }
  return out;
}

bool exploreSession::Apply(const exploreMove& m, exploreSeen& seen) {
  Game& game = *g;
  const size_t queued = game.rt().script.queue.size();
  const size_t choices = game.rt().script.pendingChoices.size();
  if (m.choose) {
    if (!ChooseOffered(game, m.choice)) return false;
  } else {
    const Hotspot* h = FindPointableHotspot(game, m.hotspot);
    if (!h) return false;
    exploreSeen::interaction key{game.rt().scene.current, m.hotspot, m.what};
    seen.tried.insert(key);
    bool own = false;
    if (game.VerbManager->Has(m.what)) {
      own = h->handler(m.what) != nullptr;
    } else {
      auto hw = h->OnUseWith.find(m.what);
      own = hw != h->OnUseWith.end() && hw->second;
      if (!own) {
        const Item* it = game.ItemManager->Find(m.what);
        if (it) {
          auto iw = it->OnUseWith.find(m.hotspot);
          own = iw != it->OnUseWith.end() && iw->second;
        }
      }
      if (own) seen.itemsUsed.insert(m.what);
    }
    if (own) seen.answered.insert(key);
    if (ApplyUse(game, m.what, m.hotspot)) return false;
  }
  return game.rt().script.queue.size() != queued ||
         game.rt().script.pendingChoices.size() != choices || game.rt().stage.pending != noChange ||
         game.rt().stage.quitting;
}

void exploreSession::NoteState(exploreSeen& seen) {
  Game& game = *g;
  if (!game.rt().scene.current.empty()) seen.scenes.insert(game.rt().scene.current);
  for (const auto& [name, n] : game.State.visited) {
    if (n != 0) seen.scenes.insert(name);
  }
  for (const auto& [name, on] : game.State.flags) {
    if (on) seen.flags.insert(name);
  }
  for (const std::string& it : game.Inventory.items) seen.items.insert(it);
  if (game.rt().dialogs.open) {
    const DialogNode& node = game.rt().dialogs.open->Node;
    seen.nodes.insert({game.rt().dialogs.active, node.Name});
    if (AwaitingChoice(game)) {
      for (int idx : offeredChoices(game, node))
        seen.choices.insert({game.rt().dialogs.active, node.Name, idx});
    }
  }
}

settleEnd exploreSession::Settle(exploreSeen& seen) {
  Game& game = *g;
  int idleFor = 0;
  for (int t = 0; t < maxUpdates; ++t) {
    FrameInput in;
    in.MouseX = ClickX();
    in.MouseY = ClickY();
    in.LeftPressed = game.rt().hud.speech.Active || AwaitingLineClick(game);
    ++updates;
    if (e.Update(in)) return settleEnd::Quit;
    // Items given and taken away again within one move were still obtained.
    if (game.Inventory.items != lastItems) {
      lastItems = game.Inventory.items;
      for (const std::string& it : lastItems) seen.items.insert(it);
    }
    if (game.rt().dialogs.open)
      seen.nodes.insert({game.rt().dialogs.active, game.rt().dialogs.open->Node.Name});
    if (!game.rt().hud.endCard.empty()) return settleEnd::Ended;
    if (game.rt().stage.quitting) return settleEnd::Quit;
    // Waiting means waiting across a whole update with nothing running at its start: a trigger
    // that holds now fires only in such an update.
    if (IsIdle(game) && !AwaitingLineClick(game)) {
      if (++idleFor >= 2) return settleEnd::Idle;
    } else {
      idleFor = 0;
    }
  }
  return settleEnd::Stuck;
}

}  // namespace tolvane
