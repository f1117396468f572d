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

Text hotspotLabel(const Hotspot& h) {
  return h.Label.Empty() ? plain(h.Name) : h.Label;
}

Text verbLabel(const Game& g, const std::string& name) {
  if (const Verb* v = g.VerbManager->Find(name)) return v->Label;
  return plain(name);
}

void Game::InvokeVerb(const Hotspot* h, const std::string& verb) {
  if (!h) return;
  Text target = hotspotLabel(*h);
  const std::string sel = Inventory.Selected();

  if (!sel.empty()) {
    // A held item always means "use with"; the selected verb plays no part.
    ActionPtr a;
    const char* label = nullptr;
    if (auto it = h->OnUseWith.find(sel); it != h->OnUseWith.end() && it->second) {
      a = it->second;
      label = "useWith hotspot";
    } else if (const Item* item = ItemManager->Find(sel);
               item && item->OnUseWith.count(h->Name) && item->OnUseWith.at(h->Name)) {
      a = item->OnUseWith.at(h->Name);
      label = "useWith item";
    } else if (h->OnUseWithAny) {
      a = h->OnUseWithAny;
      label = "useWith any";
    } else if (UseWithFail) {
      a = UseWithFail(sel, *h);
      label = "useWith fail";
    }
    if (label) {
      LogAction("> " +
                Format(HintVerbOn, {verbLabel(*this, "use"), ItemLabel(sel), target}).String());
      queueAction(*this, a, label);
    } else {
      FlashLine(MsgNotThat);
    }
    Inventory.Select("");
    return;
  }

  ActionPtr a = h->handler(verb);
  if (!a) {
    if (const Verb* v = VerbManager->Find(verb); v && v->Default) a = v->Default;
  }
  if (!a) {
    FlashLine(MsgNothing);
    return;
  }
  LogAction("> " + Format(HintVerb, {verbLabel(*this, verb), target}).String());
  queueAction(*this, a, "hotspot " + verb + " " + h->Name);
}

void handleSceneInput(Game& g) {
  Point p = g.Input.Point();
  if (const Hotspot* h = g.HotspotAt(p)) g.rt().hud.hoverLabel = hotspotLabel(*h).String();

  if (g.Input.RightClicked()) {
    g.Input.ConsumeRight();
    if (!g.Inventory.Selected().empty()) {
      g.Inventory.Select("");
    } else {
      g.rt().hud.selectedVerb = "look";
    }
  }

  if (!g.Input.LeftClicked()) return;
  // Taken even over empty space: a click on nothing does nothing, and nobody walks.
  g.Input.ConsumeLeft();
  if (const Hotspot* h = g.HotspotAt(p)) g.InvokeVerb(h, g.rt().hud.selectedVerb);
}

std::string Game::HoverHint() const {
  Text verbText;
  if (const Verb* v = VerbManager->Find(rt().hud.selectedVerb)) verbText = v->Label;

  const std::string& sel = Inventory.Selected();
  if (!sel.empty()) {
    Text item = ItemLabel(sel);
    if (!rt().hud.hoverLabel.empty())
      return Format(HintVerbOn, {verbText, item, rt().hud.hoverLabel}).String();
    return Format(HintVerb, {verbText, item}).String();
  }
  if (rt().hud.hoverLabel.empty()) return "";
  return Format(HintVerb, {verbText, rt().hud.hoverLabel}).String();
}

}  // namespace tolvane
