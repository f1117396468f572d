/*
 * Turns clicks and verbs into queued actions, and builds the lines that tell the player what a
 * click would do. handleSceneInput passes a clicked hotspot to InvokeVerb, which either acts at
 * once through actOn or starts a walk and leaves a pending approach that arriveAtApproach
 * completes once the player stands still. outcomeOf picks the action for both actOn and UseActs.
 * The approach and clickWalk fields say what the current walk is for, so code that starts or ends
 * a click walk has to keep both in step.
 */
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/scene.h"
#include "engine/verb/verb.h"

namespace tolvane {

const Text MsgNothing{{"en", "Nothing worth mentioning."}, {"hu", "Semmi említésre méltó."}};
const Text MsgNotThat{{"en", "Not that."}, {"hu", "Nem ehhez."}};
const Text HintVerb{{"en", "%s %s"}, {"hu", "%s %s"}};
// UseLine fills the places in order with verb, held item and target: Use, key and door give "Use
// key on door". A translation has to keep that order.
const Text HintVerbOn{{"en", "%s %s on %s"}, {"hu", "%s %s ezen: %s"}};
const Text HintVerbWith{{"en", "%s %s with %s"}, {"hu", "%s %s ezzel: %s"}};
namespace {
// Stays below the texts: objects in one source file are initialised in order of definition, and
// each entry is built from its text.
const EngineTextEntry nothingEntry{"engine/nothing", MsgNothing};
const EngineTextEntry notThatEntry{"engine/not-that", MsgNotThat};
const EngineTextEntry hintVerbEntry{"engine/hint/verb", HintVerb};
const EngineTextEntry hintOnEntry{"engine/hint/verb-on", HintVerbOn};
const EngineTextEntry hintWithEntry{"engine/hint/verb-with", HintVerbWith};
}  // namespace

Text hotspotLabel(const Hotspot& h) {
  return h.Label.Empty() ? plain(h.Name) : h.Label;
}

Text verbLabel(const Game& g, const std::string& name) {
  if (const Verb* v = g.VerbManager->Find(name)) return v->Label;
  return plain(name);
}

Noun hotspotNoun(const Hotspot& h) {
  return Noun{hotspotLabel(h), h.Forms};
}

Noun itemNoun(const Game& g, const std::string& name) {
  const Item* it = g.ItemManager ? g.ItemManager->Find(name) : nullptr;
  return Noun{g.ItemLabel(name), it ? it->Forms : Forms{}};
}

// The verb's own phrase comes first. If it has none, or FillPhrase cannot fill it, the generic
// pattern is used, and an unregistered verb appears there under its bare name.
std::string VerbLine(const Game& g, const std::string& verb, const Noun& obj) {
  const Verb* v = g.VerbManager->Find(verb);
  if (v && !v->Phrase.Empty()) {
    if (auto s = FillPhrase(v->Phrase, {{"obj", &obj}})) return *s;
  }
  return Format(g.Words(HintVerb), {verbLabel(g, verb), obj.Label}).String();
}

std::string UseLine(const Game& g, const std::string& item, const Noun& target, bool onItem) {
  const Noun held = itemNoun(g, item);
  const Item* it = g.ItemManager->Find(item);
  const Verb* use = g.VerbManager->Find("use");
  // The item's own phrase beats the one of the "use" verb. onItem matters only when neither exists
  // or the chosen one cannot be filled.
  const Text* pattern = it && !it->UsePhrase.Empty()      ? &it->UsePhrase
                        : use && !use->PhraseWith.Empty() ? &use->PhraseWith
                                                          : nullptr;
  if (pattern) {
    if (auto s = FillPhrase(*pattern, {{"item", &held}, {"target", &target}})) return *s;
  }
  return Format(g.Words(onItem ? HintVerbWith : HintVerbOn),
                {verbLabel(g, "use"), held.Label, target.Label})
      .String();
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
  // Tried in order: the hotspot's entry for the item, the item's entry for the hotspot, the
  // hotspot's catch-all, the game's UseWithFail, then the flash line. An entry holding a null
  // action counts as absent and the search goes on.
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
      // Called while choosing, so a mere question through UseActs runs this function as well.
      o.action = g.UseWithFail(sel, h);
      o.label = "useWith fail";
    } else {
      o.flash = &MsgNotThat;
    }
    return o;
  }
  o.action = h.handler(verb);
  if (!o.action) {
    // The verb's default steps in only when the hotspot has no handler of its own.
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
  // Turned before the outcome is known, so the player faces the hotspot even when only a flash
  // line follows.
  turnPlayer(g, h.Face);
  const Noun target = hotspotNoun(h);
  const useOutcome o = outcomeOf(g, h, verb, sel);
  if (!sel.empty()) {
    if (o.label) {
      g.LogAction("> " + UseLine(g, sel, target, false));
      queueAction(g, o.action, o.label);
    } else {
      g.FlashLine(g.Words(*o.flash));
    }
    // The item is put away after each attempt, whether or not an action was found.
    g.Inventory.Select("");
    return;
  }
  if (!o.label) {
    g.FlashLine(g.Words(*o.flash));
    return;
  }
  g.LogAction("> " + VerbLine(g, verb, target));
  queueAction(g, o.action, "hotspot " + verb + " " + h.Name);
}

// The player in the current scene, or null.
runtimeChar* scenePlayer(Game& g) {
  if (g.Player.empty() || !g.CharacterInScene(g.Player)) return nullptr;
  return g.rt().cast.Find(g.Player);
}

bool walkOnClick(const Game& g) {
  const Scene* sc = g.SceneManager->Find(g.rt().scene.current);
  // A scene's own setting wins even when it is false; the game's applies only where the scene has
  // none.
  if (sc && sc->WalkOnClick) return *sc->WalkOnClick;
  return g.WalkOnClick;
}

}  // namespace

// Answers without queueing, logging or turning the player. An outcome that would only flash a line
// counts as false.
bool UseActs(Game& g, const Hotspot& h, const std::string& verb, const std::string& item) {
  return outcomeOf(g, h, verb, item).label != nullptr;
}

void cancelApproach(Game& g) {
  SceneRuntime& sc = g.rt().scene;
  // Read before it is cleared below. Only a walk started by a click is halted; one begun by other
  // means keeps its path, though a waiting approach is dropped either way.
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

// Meant to be called repeatedly: while the player is moving it returns and keeps the approach.
// Once the player stands still, or is gone from the cast, the approach is used up whatever
// follows.
void arriveAtApproach(Game& g) {
  SceneRuntime& sc = g.rt().scene;
  if (!sc.approach) return;
  const runtimeChar* p = g.rt().cast.Find(g.Player);
  if (p && p->moving) return;
  // Copied because the reset on the next line destroys the stored approach.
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
  // The held item may have been lost on the way, and then the click comes to nothing.
  if (!a.item.empty() && !g.Inventory.Has(a.item)) return;
  // Restores the item held at the click, since the selection may have changed during the walk. The
  // verb likewise comes from the approach, not from the HUD.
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
      // A player already on the spot skips the walk and acts at once.
      if (!(p->pos == to)) {
        // The approach is stored after this call because walkPlayerByClick clears it.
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
      // OnUseWith can also be keyed by hotspot names, so an entry counts only if its key is a
      // registered item.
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
  // The catch-alls come after both items' specific entries. If the held item has only a catch-all
  // and the other names the pair, the other item's entry wins.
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
    FlashLine(Words(MsgNotThat));
    return;
  }
  LogAction("> " + UseLine(*this, held, itemNoun(*this, other), false));
  queueAction(*this, act, label);
}

void Game::SetHoverItem(const std::string& name) {
  SetHoverNoun(itemNoun(*this, name));
  // Set after SetHoverNoun, which clears hoverItem.
  rt().hud.hoverItem = name;
}

void Game::SetHoverNoun(const Noun& n) {
  rt().hud.hoverLabel = n.Label.String();
  rt().hud.hoverItem.clear();
  rt().hud.hoverNoun = n;
}

void handleSceneInput(Game& g) {
  Point p = g.Input.Point();
  if (const Hotspot* h = g.HotspotAt(p)) g.SetHoverNoun(hotspotNoun(*h));

  // One right click undoes one thing: with an item held it puts the item away and keeps the verb,
  // and a second click then returns the verb to "look".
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
  // A click on empty space ends a click walk and its approach even where walking on clicks is off.
  cancelApproach(g);
  if (walkOnClick(g) && g.SceneArea().Contains(p) && scenePlayer(g)) walkPlayerByClick(g, p);
}

std::string Game::HoverHint() const {
  const Hud& hud = rt().hud;
  // What the engine set the label from; a label a widget set itself names nothing more.
  const Noun over = hud.hoverNoun.Label.String() == hud.hoverLabel
                        ? hud.hoverNoun
                        : Noun{plain(hud.hoverLabel), {}};
  const std::string& sel = Inventory.Selected();
  if (!sel.empty()) {
    // A click with an item held always uses it, so the line says so whatever verb is selected.
    if (hud.hoverLabel.empty()) return VerbLine(*this, "use", itemNoun(*this, sel));
    const bool onItem = !hud.hoverItem.empty();
    // Over the held item itself, or over another item in a game where no items combine, the line
    // names the held item alone.
    if (onItem && (hud.hoverItem == sel || !ItemsCombine())) {
      return VerbLine(*this, "use", itemNoun(*this, sel));
    }
    return UseLine(*this, sel, over, onItem);
  }
  if (hud.hoverLabel.empty()) return "";
  // An unregistered verb is left blank here, where VerbLine would show its bare name.
  if (!VerbManager->Find(hud.selectedVerb))
    return Format(Words(HintVerb), {Text{}, over.Label}).String();
  return VerbLine(*this, hud.selectedVerb, over);
}

}  // namespace tolvane
