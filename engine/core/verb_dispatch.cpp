#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/verb/verb.h"

namespace tolvane {

const Text MsgNothing{{"en", "Nothing worth mentioning."}, {"hu", "Semmi említésre méltó."}};
const Text MsgNotThat{{"en", "Not that."}, {"hu", "Nem ehhez."}};
const Text HintVerb{{"en", "%s %s"}, {"hu", "%s %s"}};
const Text HintVerbOn{{"en", "%s %s on %s"}, {"hu", "%s %s ezen: %s"}};
const Text HintVerbWith{{"en", "%s %s with %s"}, {"hu", "%s %s ezzel: %s"}};

Text hotspotLabel(const Hotspot& h) {
  return h.Label.Empty() ? plain(h.Name) : h.Label;
}

Text verbLabel(const Game& g, const std::string& name) {
  if (const Verb* v = g.VerbManager->Find(name)) return v->Label;
  return plain(name);
}

namespace {

// What applying a verb, or the held item sel, to h does: the action queued with its label and
// log line, or (no label) the flash line shown instead.
struct useOutcome {
  ActionPtr action;
  const char* label = nullptr;
  const Text* flash = nullptr;
};

useOutcome outcomeOf(Game& g, const Hotspot& h, const std::string& verb, const std::string& sel) {
  useOutcome o;
  if (!sel.empty()) {
    // A held item always means "use with"; the selected verb plays no part.
    if (auto it = h.OnUseWith.find(sel); it != h.OnUseWith.end() && it->second) {
      o.action = it->second;
      o.label = "useWith hotspot";
    } else if (const Item* item = g.ItemManager->Find(sel);
               item && item->OnUseWith.count(h.Name) && item->OnUseWith.at(h.Name)) {
      o.action = item->OnUseWith.at(h.Name);
      o.label = "useWith item";
    } else if (h.OnUseWithAny) {
      o.action = h.OnUseWithAny;
      o.label = "useWith any";
    } else if (g.UseWithFail) {
      o.action = g.UseWithFail(sel, h);
      o.label = "useWith fail";
    } else {
      o.flash = &MsgNotThat;
    }
    return o;
  }
  o.action = h.handler(verb);
  if (!o.action) {
    if (const Verb* v = g.VerbManager->Find(verb); v && v->Default) o.action = v->Default;
  }
  if (o.action) {
    o.label = "hotspot";
  } else {
    o.flash = &MsgNothing;
  }
  return o;
}

void turnPlayer(Game& g, Facing face) {
  if (face == FacingNone || g.Player.empty()) return;
  if (runtimeChar* p = g.rt().cast.Find(g.Player)) p->facing = face;
}

// The dispatch itself, from wherever the player stands.
void actOn(Game& g, const Hotspot& h, const std::string& verb, const std::string& sel) {
  turnPlayer(g, h.Face);
  const Text target = hotspotLabel(h);
  const useOutcome o = outcomeOf(g, h, verb, sel);
  if (!sel.empty()) {
    if (o.label) {
      g.LogAction("> " +
                  Format(HintVerbOn, {verbLabel(g, "use"), g.ItemLabel(sel), target}).String());
      queueAction(g, o.action, o.label);
    } else {
      g.FlashLine(*o.flash);
    }
    g.Inventory.Select("");
    return;
  }
  if (!o.label) {
    g.FlashLine(*o.flash);
    return;
  }
  g.LogAction("> " + Format(HintVerb, {verbLabel(g, verb), target}).String());
  queueAction(g, o.action, "hotspot " + verb + " " + h.Name);
}

// The player in the current scene, or null.
runtimeChar* scenePlayer(Game& g) {
  if (g.Player.empty() || !g.CharacterInScene(g.Player)) return nullptr;
  return g.rt().cast.Find(g.Player);
}

bool walkOnClick(const Game& g) {
  const Scene* sc = g.SceneManager->Find(g.rt().scene.current);
  if (sc && sc->WalkOnClick) return *sc->WalkOnClick;
  return g.WalkOnClick;
}

}  // namespace

bool UseActs(Game& g, const Hotspot& h, const std::string& verb, const std::string& item) {
  return outcomeOf(g, h, verb, item).label != nullptr;
}

void cancelApproach(Game& g) {
  SceneRuntime& sc = g.rt().scene;
  const bool clicked = sc.clickWalk;
  sc.approach.reset();
  sc.clickWalk = false;
  if (!clicked) return;
  if (runtimeChar* p = g.rt().cast.Find(g.Player)) {
    p->path.clear();
    p->target = p->pos;
    p->moving = false;
  }
}

void walkPlayerByClick(Game& g, Point to) {
  g.rt().scene.approach.reset();
  walkCharacter(g, g.Player, to);
  g.rt().scene.clickWalk = true;
}

void arriveAtApproach(Game& g) {
  SceneRuntime& sc = g.rt().scene;
  if (!sc.approach) return;
  const runtimeChar* p = g.rt().cast.Find(g.Player);
  if (p && p->moving) return;
  const pendingApproach a = *sc.approach;
  sc.approach.reset();
  sc.clickWalk = false;
  if (!p) return;
  // Found again by name: the thing may have gone (a prop hidden, a character left) on the way.
  const Hotspot* h = nullptr;
  for (const Hotspot* c : HotspotsInHitOrder(g)) {
    if (c->Name == a.hotspot) {
      h = c;
      break;
    }
  }
  if (!h) return;
  if (!a.item.empty() && !g.Inventory.Has(a.item)) return;
  if (!a.item.empty()) g.Inventory.Select(a.item);
  actOn(g, *h, a.verb, a.item);
}

void Game::InvokeVerb(const Hotspot* h, const std::string& verb) {
  if (!h) return;
  const std::string sel = Inventory.Selected();
  // A walk to something else ends here, whether this one walks or not.
  cancelApproach(*this);
  if (h->WalkTo) {
    if (runtimeChar* p = scenePlayer(*this)) {
      const Point to = WalkToPoint(*this, *h);
      if (!(p->pos == to)) {
        walkPlayerByClick(*this, to);
        rt().scene.approach = pendingApproach{h->Name, verb, sel};
        return;
      }
    }
  }
  actOn(*this, *h, verb, sel);
}

bool Game::ItemsCombine() const {
  for (const std::string& name : ItemManager->order) {
    const Item& it = ItemManager->MustRef(name);
    if (it.OnUseWithAny) return true;
    for (const auto& [other, a] : it.OnUseWith) {
      if (a && ItemManager->Has(other)) return true;
    }
  }
  return false;
}

void Game::CombineItems(const std::string& held, const std::string& other) {
  const Item* a = ItemManager->Find(held);
  const Item* b = ItemManager->Find(other);
  auto entry = [](const Item* it, const std::string& name) -> ActionPtr {
    if (!it) return nullptr;
    auto e = it->OnUseWith.find(name);
    return e == it->OnUseWith.end() ? nullptr : e->second;
  };
  // Either way round finds the pair's entry, the held item's first.
  ActionPtr act = entry(a, other);
  const char* label = "useWith item";
  if (!act) act = entry(b, held);
  if (!act && a && a->OnUseWithAny) {
    act = a->OnUseWithAny;
    label = "useWith any item";
  }
  if (!act && b && b->OnUseWithAny) {
    act = b->OnUseWithAny;
    label = "useWith any item";
  }
  Inventory.Select("");
  if (!act) {
    FlashLine(MsgNotThat);
    return;
  }
  LogAction(
      "> " +
      Format(HintVerbOn, {verbLabel(*this, "use"), ItemLabel(held), ItemLabel(other)}).String());
  queueAction(*this, act, label);
}

void Game::SetHoverItem(const std::string& name) {
  rt().hud.hoverLabel = ItemLabel(name).String();
  rt().hud.hoverItem = name;
}

void handleSceneInput(Game& g) {
  Point p = g.Input.Point();
  if (const Hotspot* h = g.HotspotAt(p)) {
    g.rt().hud.hoverLabel = hotspotLabel(*h).String();
    g.rt().hud.hoverItem.clear();
  }

  if (g.Input.RightClicked()) {
    g.Input.ConsumeRight();
    cancelApproach(g);
    if (!g.Inventory.Selected().empty()) {
      g.Inventory.Select("");
    } else {
      g.rt().hud.selectedVerb = "look";
    }
  }

  if (!g.Input.LeftClicked()) return;
  // Taken even over empty space, where nothing happens unless the player walks on clicks.
  g.Input.ConsumeLeft();
  if (const Hotspot* h = g.HotspotAt(p)) {
    g.InvokeVerb(h, g.rt().hud.selectedVerb);
    return;
  }
  cancelApproach(g);
  if (walkOnClick(g) && g.SceneArea().Contains(p) && scenePlayer(g)) walkPlayerByClick(g, p);
}

std::string Game::HoverHint() const {
  Text verbText;
  if (const Verb* v = VerbManager->Find(rt().hud.selectedVerb)) verbText = v->Label;

  const std::string& sel = Inventory.Selected();
  if (!sel.empty()) {
    Text item = ItemLabel(sel);
    const std::string& over = rt().hud.hoverItem;
    if (!over.empty() && over != sel && !rt().hud.hoverLabel.empty() && ItemsCombine()) {
      return Format(HintVerbWith, {verbLabel(*this, "use"), item, rt().hud.hoverLabel}).String();
    }
    if (!rt().hud.hoverLabel.empty())
      return Format(HintVerbOn, {verbText, item, rt().hud.hoverLabel}).String();
    return Format(HintVerb, {verbText, item}).String();
  }
  if (rt().hud.hoverLabel.empty()) return "";
  return Format(HintVerb, {verbText, rt().hud.hoverLabel}).String();
}

}  // namespace tolvane
