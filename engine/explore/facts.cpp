#include "engine/explore/facts.h"

#include "engine/core/game.h"

namespace tolvane {

namespace {

void addText(contentFacts& f, std::string where, const Text& t) {
  if (!t.Empty()) f.texts.push_back({std::move(where), t});
}

}  // namespace

contentFacts CollectFacts(Game& g) {
  contentFacts f;
  for (const std::string& fl : g.Flags) f.flagsSet.insert(fl);

  // The engine's default verbs carry its own translations, which say nothing of the game's.
  auto plainGame = New(Game{});
  for (const std::string& name : g.VerbManager->Names()) {
    const Verb& v = g.VerbManager->MustRef(name);
    const Verb* d = plainGame->VerbManager->Find(name);
    if (d && d->Label == v.Label) continue;
    addText(f, "verb " + name + " label", v.Label);
  }
  for (const std::string& name : g.SceneManager->Names()) {
    const Scene& sc = g.SceneManager->MustRef(name);
    addText(f, "scene " + name + " title", sc.Title);
    for (const Hotspot& h : sc.Hotspots)
      addText(f, "hotspot " + name + "/" + h.Name + " label", h.Label);
    for (const Exit& e : sc.Exits) {
      addText(f, "exit " + name + "/" + ExitName(e) + " label", e.Label);
      if (!e.Needs.empty()) f.flagsRead.insert(e.Needs);
    }
  }
  for (const std::string& name : g.ItemManager->Names()) {
    addText(f, "item " + name + " description", g.ItemManager->MustRef(name).Description);
  }
  for (const std::string& name : g.CharacterManager->Names()) {
    addText(f, "character " + name + " label", g.CharacterManager->MustRef(name).Label);
  }
  for (const std::string& name : g.StageManager->Names()) {
    addText(f, "stage " + name + " title", g.StageManager->MustRef(name).Title);
  }
  for (const std::string& name : g.DialogManager->Names()) {
    const Dialog& d = g.DialogManager->MustRef(name);
    for (const DialogNode& n : d.Nodes) {
      for (size_t i = 0; i < n.Lines.size(); ++i) {
        addText(f, "dialog " + name + "/" + n.Name + " line " + std::to_string(i + 1),
                n.Lines[i].Text);
      }
      for (size_t i = 0; i < n.Choices.size(); ++i) {
        addText(f, "dialog " + name + "/" + n.Name + " choice " + std::to_string(i + 1),
                n.Choices[i].Text);
      }
    }
  }
  return f;
}

std::set<std::string> TextLanguages(const contentFacts& f) {
  std::set<std::string> langs;
  for (const contentText& t : f.texts) {
    for (const Translation& tr : t.text.T) {
      if (!tr.Lang.empty()) langs.insert(tr.Lang);
    }
  }
  return langs;
}

std::vector<std::pair<const contentText*, std::string>> TextsLacking(const contentFacts& f) {
  const std::set<std::string> langs = TextLanguages(f);
  std::vector<std::pair<const contentText*, std::string>> out;
  for (const contentText& t : f.texts) {
    bool anyLang = false;
    for (const Translation& tr : t.text.T) anyLang = anyLang || !tr.Lang.empty();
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
