/*
 * Gathers what a game's content mentions, by visiting its registered definitions: flags set and
 * read, variables named, texts, and the places whose code reports itself as opaque. CollectFacts
 * goes through the managers one after another and hands each action or condition to walk, which
 * sends a collector through its Visit; widgets describe themselves to a widgetCollector, which
 * leads back to walk. All of them write into one contentFacts, labelling texts and opaque places
 * with a readable location. TextLanguages and TextsLacking then work on the collected texts alone,
 * so they need a filled contentFacts but no game.
 */
#include "engine/explore/facts.h"

#include "engine/core/game.h"
#include "engine/model/visit.h"

namespace tolvane {

namespace {

// Empty texts are dropped here, so callers can pass optional labels and titles unchecked.
void addText(contentFacts& f, std::string where, const Text& t) {
  if (!t.Empty()) f.texts.push_back({std::move(where), t});
}

// Made anew for each action or condition walked, so where and handler hold for the whole visit.
// The kind changes during it: Words labels a text with the kind reported last, so a visited action
// has to report its kind before its words.
class collector : public ActionVisitor {
 public:
  collector(contentFacts& f, std::string where, bool handler)
      : f(f), where(std::move(where)), handler(handler) {}
  void Name(RefKind kind, const std::string& name) override {
    if (kind == RefFlagSet) f.flagsSet.insert(name);
    if (kind == RefFlagRead) f.flagsRead.insert(name);
    // A flag read inside a handler lands in flagsRead only; one read anywhere else lands in both
    // sets. This keeps apart the flags that matter only when the player tries something.
    if (kind == RefFlagRead && !handler) f.flagsReadElsewhere.insert(name);
    if (kind == RefVarRead || kind == RefVarSet) f.varsNamed.insert(name);
  }
  void Words(const Text& text) override { addText(f, where + " " + kind, text); }
  void Kind(std::string_view k) override { kind = std::string(k); }
  void Opaque() override { f.opaque.push_back(where); }

 private:
  contentFacts& f;
  std::string where;
  std::string kind;
  bool handler;
};

// A null action is skipped, so callers pass optional handlers without checking. The handler
// argument is true for actions that answer a verb or an item, and left out for the rest.
void walk(contentFacts& f, const std::string& where, const ActionPtr& a, bool handler = false) {
  if (!a) return;
  collector c(f, where, handler);
  a->Visit(c);
}

// A condition walked on its own, such as a trigger's When or a choice's Show, never counts as part
// of a handler.
void walk(contentFacts& f, const std::string& where, const ConditionPtr& c) {
  if (!c) return;
  collector v(f, where, false);
  c->Visit(v);
}

// What a widget holds and shows, all under the widget's name.
class widgetCollector final : public WidgetVisitor {
 public:
  widgetCollector(contentFacts& f, std::string where) : f(f), where(std::move(where)) {}
  void Holds(std::string_view, const ActionPtr& a) override { walk(f, where, a); }
  void Holds(std::string_view, const ConditionPtr& c) override { walk(f, where, c); }
  void Words(std::string_view field, const Text& t) override {
    addText(f, where + " " + std::string(field), t);
  }

 private:
  contentFacts& f;
  std::string where;
};

// Shared by scene hotspots and those carried by characters. It leaves out the hotspot's label,
// which the caller adds. In OnUseWith and OnVerb the map key becomes part of the location, so each
// entry can be told from its neighbours.
void walkHotspot(contentFacts& f, const std::string& where, const Hotspot& h) {
  walk(f, where + " look", h.OnLook, true);
  walk(f, where + " use", h.OnUse, true);
  walk(f, where + " talk", h.OnTalk, true);
  walk(f, where + " take", h.OnTake, true);
  walk(f, where + " give", h.OnGive, true);
  for (const auto& [item, a] : h.OnUseWith) walk(f, where + " " + item, a, true);
  walk(f, where + " any item", h.OnUseWithAny, true);
  for (const auto& [verb, a] : h.OnVerb) walk(f, where + " " + verb, a, true);
}

}  // namespace

contentFacts CollectFacts(Game& g) {
  contentFacts f;
  // Flags listed on the game itself count as set, even if no action sets them.
  for (const std::string& fl : g.Flags) f.flagsSet.insert(fl);

  // The engine's default verbs carry its own translations, which say nothing of the game's.
  auto plainGame = New(Game{});
  for (const std::string& name : g.VerbManager->Names()) {
    const Verb& v = g.VerbManager->MustRef(name);
    const Verb* d = plainGame->VerbManager->Find(name);
    // Skips a verb only when a plain game has it too with an equal label; a new or relabelled verb
    // is still collected.
    if (d && d->Label == v.Label) continue;
    addText(f, "verb " + name + " label", v.Label);
  }
  for (const std::string& name : g.SceneManager->Names()) {
    const Scene& sc = g.SceneManager->MustRef(name);
    addText(f, "scene " + name + " title", sc.Title);
    for (const Hotspot& h : sc.Hotspots) {
      const std::string where = "hotspot " + name + "/" + h.Name;
      addText(f, where + " label", h.Label);
      walkHotspot(f, where, h);
    }
    for (const Exit& e : sc.Exits) {
      const std::string where = "exit " + name + "/" + ExitName(e);
      addText(f, where + " label", e.Label);
      // Needs is a bare flag name with no condition to visit, so it is noted directly.
      if (!e.Needs.empty()) f.flagsRead.insert(e.Needs);
      walk(f, where + " blocked", e.Blocked);
      walk(f, where + " look", e.OnLook);
      walk(f, where + " take", e.OnTake);
    }
    walk(f, "scene " + name + " entry", sc.OnEnter);
    walk(f, "scene " + name + " exit", sc.OnLeave);
    for (const Trigger& t : sc.Triggers) {
      walk(f, "trigger " + name + "/" + t.Name, t.When);
      walk(f, "trigger " + name + "/" + t.Name, t.Do);
    }
    for (const Prop& p : sc.Props) walk(f, "prop " + name + "/" + p.Name, p.When);
  }
  for (const std::string& name : g.ItemManager->Names()) {
    const Item& it = g.ItemManager->MustRef(name);
    addText(f, "item " + name + " description", it.Description);
    walk(f, "item " + name + " use", it.OnUseSelf, true);
    for (const auto& [hs, a] : it.OnUseWith) walk(f, "item " + name + " on " + hs, a, true);
    walk(f, "item " + name + " on any item", it.OnUseWithAny, true);
  }
  // A separate pass from the label loop above, which skips verbs with an unchanged label; their
  // Default actions must still be walked.
  for (const std::string& name : g.VerbManager->Names()) {
    walk(f, "verb " + name + " default", g.VerbManager->MustRef(name).Default, true);
  }
  for (const std::string& name : g.ScriptManager->Names()) {
    walk(f, "script " + name, g.ScriptManager->MustRef(name).Actions);
  }
  for (const std::string& name : g.WidgetManager->Names()) {
    widgetCollector c(f, "widget " + name);
    g.WidgetManager->MustRef(name)->Describe(c);
  }
  for (const std::string& name : g.CharacterManager->Names()) {
    const Character& c = g.CharacterManager->MustRef(name);
    addText(f, "character " + name + " label", c.Label);
    if (!c.Hotspot) continue;
    const std::string where = "character " + name + " hotspot";
    addText(f, where + " label", c.Hotspot->Label);
    walkHotspot(f, where, *c.Hotspot);
  }
  for (const std::string& name : g.StageManager->Names()) {
    const Stage& st = g.StageManager->MustRef(name);
    addText(f, "stage " + name + " title", st.Title);
    walk(f, "stage " + name + " entry", st.OnEnter);
    walk(f, "stage " + name + " exit", st.OnLeave);
  }
  for (const std::string& name : g.DialogManager->Names()) {
    const Dialog& d = g.DialogManager->MustRef(name);
    for (const DialogNode& n : d.Nodes) {
      for (size_t i = 0; i < n.Lines.size(); ++i) {
        addText(f, "dialog " + name + "/" + n.Name + " line " + std::to_string(i + 1),
                n.Lines[i].Text);
      }
      for (size_t i = 0; i < n.Choices.size(); ++i) {
        const std::string where =
            "dialog " + name + "/" + n.Name + " choice " + std::to_string(i + 1);
        addText(f, where, n.Choices[i].Text);
        // The choice's text, its Show and its actions share one location; texts from the actions
        // also get the action's kind appended.
        walk(f, where, n.Choices[i].Show);
        for (const ActionPtr& a : n.Choices[i].Actions) walk(f, where, a);
      }
    }
  }
  return f;
}

// Only languages used by at least one collected text are known here. Entries with an empty Lang
// add none, and the set keeps the result free of duplicates and in sorted order.
std::set<std::string> TextLanguages(const contentFacts& f) {
  std::set<std::string> langs;
  for (const contentText& t : f.texts) {
    for (const Translation& tr : t.text.T) {
      if (!tr.Lang.empty()) langs.insert(tr.Lang);
    }
  }
  return langs;
}

// Pairs each incomplete text with its missing languages joined by commas: if the texts together
// use de, fr and pl, one that has only fr gets "de, pl". The pointers lead into f.texts, so f must
// outlive the result and its texts must not be changed meanwhile.
std::vector<std::pair<const contentText*, std::string>> TextsLacking(const contentFacts& f) {
  const std::set<std::string> langs = TextLanguages(f);
  std::vector<std::pair<const contentText*, std::string>> out;
  for (const contentText& t : f.texts) {
    bool anyLang = false;
    for (const Translation& tr : t.text.T) anyLang = anyLang || !tr.Lang.empty();
    // A text with no entry for a named language is left out rather than reported as lacking them
    // all.
    if (!anyLang) continue;
    std::string missing;
    for (const std::string& l : langs) {
      if (t.text.lookup(l).second) continue;
      if (!missing.empty()) missing += ", ";
      missing += l;
    }
    if (!missing.empty()) out.push_back({&t, missing});
  }
  return out;
}

}  // namespace tolvane
