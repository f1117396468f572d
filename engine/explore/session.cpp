#include "engine/explore/session.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/game.h"
#include "engine/core/idle.h"
#include "engine/core/runtime.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/lint/fit.h"
#include "engine/play/use.h"

namespace tolvane {

std::string exploreMove::Script() const {
  if (choose) return "choose " + std::to_string(choice);
  // A combination is written as an item used on the other item; ApplyUse tells the two apart.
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
  textsCut.insert(o.textsCut.begin(), o.textsCut.end());
  walkedTo.insert(o.walkedTo.begin(), o.walkedTo.end());
  carried.insert(o.carried.begin(), o.carried.end());
  combined.insert(o.combined.begin(), o.combined.end());
}

bool ChooseOffered(Game& g, int n) {
  const GameView v = View(g);
  if (!AwaitingChoice(g) || v.Queued() != 0) return false;
  const std::vector<int> offered = v.OfferedChoices();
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
  const GameView v = View(*g);
  if (v.DialogOpen()) {
    if (!AwaitingChoice(*g)) return out;
    const int n = static_cast<int>(v.OfferedChoices().size());
    for (int i = 1; i <= n; ++i) out.push_back({.choose = true, .choice = i});
    return out;
  }
  if (!g->OnWorldStage() || v.Scene().empty()) return out;
  std::vector<std::string> hotspots;
  for (const Hotspot* h : PointableHotspots(*g)) {
    // ApplyUse finds a hotspot by name, so only the first of a name can be pointed at.
    if (std::find(hotspots.begin(), hotspots.end(), h->Name) == hotspots.end()) {
      hotspots.push_back(h->Name);
    }
  }
  const std::vector<std::string> verbs = g->VerbManager->Names();
  std::vector<std::string> items = v.Items();
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  // Unregistered items cannot be named in a play script (ApplyUse looks items up).
  auto nameable = [&](const std::string& it) {
    return g->ItemManager->Has(it) && !g->VerbManager->Has(it);
  };
  for (const std::string& h : hotspots) {
    for (const std::string& v : verbs) out.push_back({.what = v, .hotspot = h});
    for (const std::string& it : items) {
      if (nameable(it)) out.push_back({.what = it, .hotspot = h});
    }
  }
  if (!g->ItemsCombine()) return out;
  for (const std::string& held : items) {
    for (const std::string& other : items) {
      // A hotspot of the other's name would take the move instead.
      if (held == other || !nameable(held) || !nameable(other)) continue;
      if (std::find(hotspots.begin(), hotspots.end(), other) != hotspots.end()) continue;
      out.push_back({.what = held, .hotspot = other, .combine = true});
    }
  }
  return out;
}

bool exploreSession::Apply(const exploreMove& m, exploreSeen& seen) {
  if (applyMove(m, seen)) return true;
  putFlashAway(seen);
  return false;
}

// A move that does nothing may still flash a line ("nothing happens"). It is laid out where it
// first shows, once a text, and put away: the game is then exactly as it was, and the next move
// shows only what it does itself.
void exploreSession::putFlashAway(exploreSeen& seen) {
  Hud& hud = g->rt().hud;
  if (hud.flash.empty()) return;
  if (flashesShown.insert(hud.flash).second) noteShownTexts(seen);
  hud.flash.clear();
  hud.flashTimer = 0;
}

void exploreSession::noteShownTexts(exploreSeen& seen) {
  for (const Finding& f : shown.Check(*g)) seen.textsCut.insert(f.Text());
}

bool exploreSession::applyMove(const exploreMove& m, exploreSeen& seen) {
  Game& game = *g;
  const GameView v = View(game);
  const size_t queued = v.Queued();
  const size_t choices = v.PickedChoices();
  if (m.choose) {
    if (!ChooseOffered(game, m.choice)) return false;
  } else if (m.combine) {
    exploreSeen::interaction key{"inventory", m.hotspot, m.what};
    seen.tried.insert(key);
    if (ApplyUse(game, m.what, m.hotspot)) return false;
    if (v.Queued() == queued) return false;
    seen.answered.insert(key);
    seen.itemsUsed.insert(m.what);
    seen.combined.insert(m.what + " + " + m.hotspot);
  } else {
    const Hotspot* h = FindPointableHotspot(game, m.hotspot);
    if (!h) return false;
    exploreSeen::interaction key{v.Scene(), m.hotspot, m.what};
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
    const std::string where = v.Scene() + "/" + m.hotspot;
    if (!CarrierOf(game, *h).empty()) seen.carried.insert(where);
    if (h->WalkTo) {
      // Walked to only to hear "nothing": the story stays where it is, wherever the player stands.
      const std::string item = game.VerbManager->Has(m.what) ? "" : m.what;
      const std::string verb = item.empty() ? m.what : "use";
      if (!UseActs(game, *h, verb, item)) return false;
      seen.walkedTo.insert(where);
    }
    if (ApplyUse(game, m.what, m.hotspot)) return false;
  }
  return v.Queued() != queued || v.PickedChoices() != choices || v.ChangePending() ||
         v.Quitting() || !v.Approaching().empty();
}

void exploreSession::NoteState(exploreSeen& seen) {
  const GameView v = View(*g);
  if (!v.Scene().empty()) seen.scenes.insert(v.Scene());
  for (const auto& [name, n] : v.State().visited) {
    if (n != 0) seen.scenes.insert(name);
  }
  for (const auto& [name, on] : v.State().flags) {
    if (on) seen.flags.insert(name);
  }
  for (const std::string& it : v.Items()) seen.items.insert(it);
  if (v.DialogOpen()) {
    const std::string node = v.DialogNode();
    seen.nodes.insert({v.Dialog(), node});
    if (AwaitingChoice(*g)) {
      for (int idx : v.OfferedChoices()) seen.choices.insert({v.Dialog(), node, idx});
    }
  }
  noteShownTexts(seen);
}

// Waits whose end is known are skipped to it where nothing else can happen meanwhile: a fade
// darkening (nothing but the fade advances then) and a walk the running action waits for.
void exploreSession::SkipWaits() {
  Runtime& rt = g->rt();
  if (rt.stage.pending != noChange || rt.stage.quitting) return;
  transition& fade = rt.scene.transition;
  if (fade.fadingOut()) {
    // The next update passes the midpoint, as the last of the darkening updates would.
    if (rt.script.runner || rt.script.queue.empty()) fade.t = std::max(fade.t, fade.duration);
    return;
  }
  // While nothing else runs, speaks or fades, a walk's steps change nothing but where the walker
  // stands on the way.
  if (!rt.script.runner || !rt.script.queue.empty() || rt.hud.speech.Active || rt.dialogs.open ||
      fade.active || !rt.hud.endCard.empty()) {
    return;
  }
  runtimeChar* walker = nullptr;
  for (auto& [name, c] : rt.cast.chars) {
    if (!c.moving) continue;
    if (walker) return;  // two at once: when each arrives matters to the other
    walker = &c;
  }
  if (!walker || walker->path.empty()) return;
  // Put a hair before the end on the last leg, so the next step faces the way that leg goes,
  // lands on the end and stops, as the walk would have.
  const Point end = walker->path.back();
  const Point from = walker->path.size() >= 2 ? walker->path[walker->path.size() - 2] : walker->pos;
  const double d = from.Dist(end);
  if (!(d > 0.02)) return;
  walker->pos = Point{end.X - (end.X - from.X) / d * 0.01, end.Y - (end.Y - from.Y) / d * 0.01};
  walker->path.assign(1, end);
}

settleEnd exploreSession::Settle(exploreSeen& seen) {
  const GameView v = View(*g);
  int idleFor = 0;
  for (int t = 0; t < maxUpdates; ++t) {
    SkipWaits();
    FrameInput in;
    in.MouseX = ClickX();
    in.MouseY = ClickY();
    in.LeftPressed = v.Speaking() || v.DialogAwaitsClick();
    ++updates;
    if (e.Update(in)) return settleEnd::Quit;
    // Items given and taken away again within one move were still obtained.
    if (v.Items() != lastItems) {
      lastItems = v.Items();
      for (const std::string& it : lastItems) seen.items.insert(it);
    }
    if (v.DialogOpen()) seen.nodes.insert({v.Dialog(), v.DialogNode()});
    if (v.Ended()) return settleEnd::Ended;
    if (v.Quitting()) return settleEnd::Quit;
    // Waiting means waiting across a whole update with nothing running at its start: a trigger
    // that holds now fires only in such an update.
    if (v.Idle() && !v.DialogAwaitsClick()) {
      if (++idleFor >= 2) return settleEnd::Idle;
    } else {
      idleFor = 0;
    }
  }
  return settleEnd::Stuck;
}

}  // namespace tolvane
