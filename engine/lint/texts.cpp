/*
 * Gathers every text of a game's content under a stable identifier, and fills in translations from
 * PO files by that identifier. The collector walks the game's records, their action trees, the
 * widgets and the engine's own words, and gives a list of GameText, each with a pointer to the
 * Text where it stands. SourceLanguage and GameLanguages read that list, and ApplyTranslations
 * matches it against the entries ReadTranslation loads and writes through the pointers. The list
 * is therefore good only while the game's records stay where they are. An identifier that changes
 * loses its translation, so the numbering and naming here are part of the file format.
 */
#include "engine/lint/texts.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/asset/asset.h"
#include "engine/asset/fs.h"
#include "engine/core/game.h"
#include "engine/i18n/pseudo.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"
#include "engine/util/format.h"
#include "platform/sys/files.h"

namespace tolvane {

// The switch has no default, so a compiler can warn when a new box is left out. BoxOther leaves
// the switch and shares the last return with values outside the enum.
const char* TextBoxName(TextBox b) {
  switch (b) {
    case BoxSpeech:
      return "speech bubble";
    case BoxDialogLine:
      return "dialog box";
    case BoxDialogChoice:
      return "dialog choice";
    case BoxHover:
      return "hover line";
    case BoxFlash:
      return "status line";
    case BoxEndCard:
      return "end card";
    case BoxTopBar:
      return "top bar";
    case BoxPanel:
      return "character panel";
    case BoxOther:
      break;
  }
  return "game's own place";
}

namespace {

std::string q(const std::string& s) {
  return Sprintf("%q", {s});
}

// A name as one segment of an identifier: a slash in it would read as two.
std::string seg(const std::string& name) {
  // The percent sign is escaped too, or a name holding a literal "%2F" would read like an escaped
  // slash: "a/b" gives "a%2Fb", while "a%2Fb" gives "a%252Fb".
  std::string out;
  for (char c : name) {
    if (c == '%')
      out += "%25";
    else if (c == '/')
      out += "%2F";
    else if (c == ' ')
      out += '-';
    else
      out += c;
  }
  return out;
}

// True when at least one translation names its language. A text with none, such as a bare string,
// is not collected, so it is neither measured nor translated.
bool hasLanguage(const Text& t) {
  return std::any_of(t.T.begin(), t.T.end(), [](const Translation& x) { return !x.Lang.empty(); });
}

// Serves for one run: run moves the list out while seen stays filled. The nested visitors hold a
// reference back to it and hand all they find to add, the one place where texts are filtered.
class collector {
 public:
  explicit collector(const Game& g) : g(g) {}

  // Keeps a text once, by its address, under the first identifier that reaches it. The insert into
  // seen comes last in the test, so a text turned away for another reason is not marked as seen.
  // The stored pointer is to the caller's Text, which must outlive the list.
  void add(const std::string& id, const std::string& record, TextBox box, const Text& t,
           const std::string& scene = "", const std::string& speaker = "") {
    if (t.Empty() || !hasLanguage(t) || !seen.insert(&t).second) return;
    out.push_back({id, record, box, speaker, scene, &t});
  }

  // The texts of an action tree, numbered per field and per If branch.
  class words final : public ActionVisitor {
   public:
    // The bottom frame has no kind and no scope. It lets Child look at a parent even for the root
    // action.
    words(collector& c, std::string id, std::string record, std::string scene)
        : c(c), id(std::move(id)), record(std::move(record)), scene(std::move(scene)) {
      stack.push_back({});
    }
    // Kind and Name fill the top frame and Words reads it, so an action has to report both before
    // its texts.
    void Kind(std::string_view k) override { stack.back().kind = std::string(k); }
    // The one field holds the speaker of a Say and the variable of a SetVar; Words tells them
    // apart by kind.
    void Name(RefKind k, const std::string& name) override {
      if (k == RefSpeaker || k == RefVarSet) stack.back().speaker = name;
    }
    // Spoken lines are numbered among themselves, the other kinds apart (a variable's text by
    // the variable's name), so a line added before an end card leaves the card's name alone.
    void Words(const Text& t) override {
      // Say leaves kind empty, so its lines carry only a number. Under "scene/hall/enter", two
      // lines in the first branch of an If become "scene/hall/enter/then/1" and
      // "scene/hall/enter/then/2", and a Flash between them becomes
      // "scene/hall/enter/then/flash/1".
      frame& f = stack.back();
      std::string kind;
      if (f.kind == "Flash") {
        kind = "/flash";
      } else if (f.kind == "ShowEnd") {
        kind = "/end";
      } else if (f.kind == "SetVar") {
        kind = "/var/" + seg(f.speaker);
      } else if (f.kind != "Say") {
        kind = "/" + seg(f.kind);
      }
      // The counter's key holds the scope as well, so each kind starts from 1 again in a branch.
      // Two Ifs in one sequence share the scope "/then" and count on through it, which keeps their
      // identifiers apart.
      const int n = ++counters[f.scope + kind];
      const bool byName = f.kind == "SetVar";
      TextBox box = f.kind == "Say"       ? BoxSpeech
                    : f.kind == "Flash"   ? BoxFlash
                    : f.kind == "ShowEnd" ? BoxEndCard
                                          : BoxOther;
      // The first text set to a variable goes by the variable's name alone, as in "/var/mood"; the
      // second gets "/var/mood/2". Other kinds are numbered from the first on.
      c.add(id + f.scope + kind + (byName && n == 1 ? "" : "/" + std::to_string(n)),
            record + " " + f.kind, box, t, scene, f.kind == "Say" ? f.speaker : "");
    }
    // Gives the child a frame of its own for the length of its visit. Only an If lengthens the
    // scope; a child of any other action inherits it unchanged, so the steps of a sequence share
    // one numbering.
    void Child(const ActionPtr& a) override {
      frame& parent = stack.back();
      std::string scope = parent.scope;
      // Counted before the null test below: an If with an empty first branch must still name its
      // second one "/else".
      if (parent.kind == "If") scope += parent.branches++ == 0 ? "/then" : "/else";
      if (!a) return;
      // The push may move the stack's storage, so parent must not be used from here on; scope is a
      // copy for that reason.
      stack.push_back({"", scope, "", 0});
      a->Visit(*this);
      stack.pop_back();
    }
    // Conditions are not descended into, so nothing inside one is collected.
    void Child(const ConditionPtr&) override {}

   private:
    struct frame {
      std::string kind;
      std::string scope;
      std::string speaker;
      int branches = 0;
    };
    collector& c;
    std::string id, record, scene;
    std::vector<frame> stack;
    std::unordered_map<std::string, int> counters;
  };

  // Each call makes a fresh visitor, so numbering starts over for every identifier. Two walks with
  // the same id would give the same names twice.
  void walk(const std::string& id, const std::string& record, const ActionPtr& a,
            const std::string& scene = "") {
    if (!a) return;
    words w(*this, id, record, scene);
    w.Child(a);
  }

  // Turns the fields a widget reports in Describe into identifiers, and follows the actions it
  // holds like those of any record.
  class widgetWords final : public WidgetVisitor {
   public:
    widgetWords(collector& c, std::string name) : c(c), name(std::move(name)) {}
    void Holds(std::string_view field, const ActionPtr& a) override {
      c.walk(id(field), record(field), a);
    }
    void Words(std::string_view field, const Text& t) override {
      // What a widget shows it shows in itself; the top bar and the panels are the engine's.
      const bool panel = field.substr(0, 5) == "Stats" || field == "Title";
      c.add(id(field), record(field), panel ? BoxPanel : BoxTopBar, t);
    }

   private:
    // A space in a field name separates levels here, unlike in seg: field "Row 2" of widget "bag"
    // gives "widget/bag/Row/2".
    std::string id(std::string_view field) const {
      std::string f;
      for (char ch : field) f += ch == ' ' ? '/' : ch;
      return "widget/" + seg(name) + "/" + f;
    }
    std::string record(std::string_view field) const {
      return "widget " + q(name) + " " + std::string(field);
    }
    collector& c;
    std::string name;
  };

  void forms(const std::string& id, const std::string& rec, const Forms& fs,
             const std::string& scene = "") {
    for (const auto& [name, t] : fs) {
      add(id + "/form/" + seg(name), rec + " Forms " + q(name), BoxHover, t, scene);
    }
  }

  void hotspot(const std::string& scene, const Hotspot& h) {
    hotspot("scene/" + seg(scene) + "/hotspot/" + seg(h.Name),
            "scene " + q(scene) + " hotspot " + q(h.Name), scene, h);
  }
  // Takes its identifier and record name ready made, so that a character's hotspot, which belongs
  // to no fixed scene, goes the same way with an empty scene.
  void hotspot(const std::string& id, const std::string& rec, const std::string& scene,
               const Hotspot& h) {
    add(id + "/label", rec + " Label", BoxHover, h.Label, scene);
    forms(id, rec, h.Forms, scene);
    walk(id + "/look", rec + " OnLook", h.OnLook, scene);
    walk(id + "/use", rec + " OnUse", h.OnUse, scene);
    walk(id + "/talk", rec + " OnTalk", h.OnTalk, scene);
    walk(id + "/take", rec + " OnTake", h.OnTake, scene);
    walk(id + "/give", rec + " OnGive", h.OnGive, scene);
    // Sorted by name so that the list comes out the same on each run, whatever order the map
    // keeps. The order also decides which identifier a text reached twice ends up with.
    for (const auto& [item, a] : sorted(h.OnUseWith)) {
      walk(id + "/use-with/" + seg(item), rec + " OnUseWith " + q(item), a, scene);
    }
    walk(id + "/use-with-any", rec + " OnUseWithAny", h.OnUseWithAny, scene);
    for (const auto& [verb, a] : sorted(h.OnVerb)) {
      walk(id + "/verb/" + seg(verb), rec + " OnVerb " + q(verb), a, scene);
    }
  }

  // The order of the sections matters because add keeps the first identifier: a text reached both
  // from a scene and from a script is named after the scene. Moving a section can rename such
  // texts and part them from their translations.
  std::vector<GameText> run() {
    for (const std::string& name : g.SceneManager->order) {
      const Scene& s = g.SceneManager->MustRef(name);
      const std::string id = "scene/" + seg(name), rec = "scene " + q(name);
      add(id + "/title", rec + " Title", BoxTopBar, s.Title, name);
      for (const Hotspot& h : s.Hotspots) hotspot(name, h);
      for (const Exit& e : s.Exits) {
        const std::string eid = id + "/exit/" + seg(ExitName(e));
        const std::string er = rec + " exit " + q(ExitName(e));
        add(eid + "/label", er + " Label", BoxHover, e.Label, name);
        forms(eid, er, e.Forms, name);
        walk(eid + "/blocked", er + " Blocked", e.Blocked, name);
        walk(eid + "/look", er + " OnLook", e.OnLook, name);
        walk(eid + "/take", er + " OnTake", e.OnTake, name);
      }
      for (const Trigger& t : s.Triggers) {
        walk(id + "/trigger/" + seg(t.Name), rec + " trigger " + q(t.Name) + " Do", t.Do, name);
      }
      walk(id + "/enter", rec + " OnEnter", s.OnEnter, name);
      walk(id + "/leave", rec + " OnLeave", s.OnLeave, name);
    }
    for (const std::string& name : g.ItemManager->order) {
      const Item& it = g.ItemManager->MustRef(name);
      const std::string id = "item/" + seg(name), rec = "item " + q(name);
      add(id + "/description", rec + " Description", BoxHover, it.Description);
      forms(id, rec, it.Forms);
      add(id + "/use-phrase", rec + " UsePhrase", BoxHover, it.UsePhrase);
      walk(id + "/use", rec + " OnUseSelf", it.OnUseSelf);
      walk(id + "/look", rec + " OnLook", it.OnLook);
      for (const auto& [spot, a] : sorted(it.OnUseWith)) {
        walk(id + "/use-with/" + seg(spot), rec + " OnUseWith " + q(spot), a);
      }
      walk(id + "/use-with-any", rec + " OnUseWithAny", it.OnUseWithAny);
    }
    for (const std::string& name : g.CharacterManager->order) {
      const Character& c = g.CharacterManager->MustRef(name);
      add("character/" + seg(name) + "/label", "character " + q(name) + " Label", BoxDialogLine,
          c.Label);
      forms("character/" + seg(name), "character " + q(name), c.Forms);
      if (c.Hotspot) {
        hotspot("character/" + seg(name) + "/hotspot", "character " + q(name) + " hotspot", "",
                *c.Hotspot);
      }
    }
    for (const std::string& name : g.DialogManager->order) {
      const Dialog& d = g.DialogManager->MustRef(name);
      for (const DialogNode& n : d.Nodes) {
        const std::string id = "dialog/" + seg(name) + "/" + seg(n.Name);
        const std::string rec = "dialog " + q(name) + " node " + q(n.Name);
        for (size_t i = 0; i < n.Lines.size(); ++i) {
          // Lines and choices are numbered from 1 by position, so inserting one shifts the
          // identifiers of those after it. ApplyTranslations notices the shift where the source
          // texts differ.
          add(id + "/line/" + std::to_string(i + 1), rec + Sprintf(" line %d", {int(i + 1)}),
              BoxDialogLine, n.Lines[i].Text, "", n.Lines[i].Speaker);
        }
        for (size_t i = 0; i < n.Choices.size(); ++i) {
          const DialogChoice& c = n.Choices[i];
          const std::string cid = id + "/choice/" + std::to_string(i + 1);
          const std::string cr = rec + Sprintf(" choice %d", {int(i + 1)});
          add(cid, cr, BoxDialogChoice, c.Text);
          // One numbering over the choice's actions, as they run one after another.
          walk(cid + "/do", cr + " Actions", Seq(c.Actions));
        }
      }
    }
    for (const std::string& name : g.ScriptManager->order) {
      walk("script/" + seg(name), "script " + q(name), g.ScriptManager->MustRef(name).Actions);
    }
    for (const std::string& name : g.VerbManager->order) {
      const Verb& v = g.VerbManager->MustRef(name);
      add("verb/" + seg(name) + "/label", "verb " + q(name) + " Label", BoxHover, v.Label);
      add("verb/" + seg(name) + "/phrase", "verb " + q(name) + " Phrase", BoxHover, v.Phrase);
      add("verb/" + seg(name) + "/phrase-with", "verb " + q(name) + " PhraseWith", BoxHover,
          v.PhraseWith);
      walk("verb/" + seg(name) + "/default", "verb " + q(name) + " Default", v.Default);
    }
    for (const std::string& name : g.StageManager->order) {
      const Stage& st = g.StageManager->MustRef(name);
      const std::string id = "stage/" + seg(name), rec = "stage " + q(name);
      add(id + "/title", rec + " Title", BoxOther, st.Title);
      walk(id + "/enter", rec + " OnEnter", st.OnEnter);
      walk(id + "/leave", rec + " OnLeave", st.OnLeave);
    }
    for (const std::string& name : g.WidgetManager->order) {
      widgetWords w(*this, name);
      g.WidgetManager->MustRef(name)->Describe(w);
    }
    for (const EngineText& e : EngineTexts()) {
      const bool hint = e.Id.rfind("engine/hint/", 0) == 0;
      const bool flash = e.Id.rfind("engine/save/", 0) == 0 || e.Id == "engine/nothing" ||
                         e.Id == "engine/not-that";
      // add may turn the text down, and out.back() would then be some earlier text, or nothing at
      // all. The sizes are compared so that only a text just added is marked as the engine's.
      const size_t before = out.size();
      // substr(7) drops the "engine/" prefix: "engine/nothing" is reported as "nothing".
      add(e.Id, "the engine's " + q(e.Id.substr(7)),
          hint    ? BoxHover
          : flash ? BoxFlash
                  : BoxOther,
          *e.Words);
      if (out.size() > before) out.back().Engine = true;
    }
    return std::move(out);
  }

 private:
  template <class M>
  static std::vector<std::pair<std::string, ActionPtr>> sorted(const M& m) {
    std::vector<std::pair<std::string, ActionPtr>> v(m.begin(), m.end());
    std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return v;
  }

  const Game& g;
  std::vector<GameText> out;
  // Addresses, not contents: two records with the same wording are both kept, since each needs a
  // translation of its own.
  std::unordered_set<const Text*> seen;
};

std::string translationPath(const Game& g, const std::string& lang) {
  return JoinPath(g.TextsDir.empty() ? "assets/lang" : g.TextsDir, lang + ".po");
}

// The language codes of the PO files in the translations' folder.
std::vector<std::string> translationFiles(const Game& g) {
  std::vector<std::string> out;
  // The closing slash makes the prefix test below stop at the folder's name, so
  // "assets/language/de.po" does not pass for a file of "assets/lang".
  const std::string dir = g.TextsDir.empty() ? "assets/lang/" : CleanPath(g.TextsDir) + "/";
  auto take = [&](std::string_view path) {
    // Needs at least one character before ".po". The folder "assets/lang/" has 12, so a path must
    // be longer than 15: "assets/lang/de.po" has 17 and gives "de", while "assets/lang/.po" has 15
    // and is dropped. It also keeps the subtraction of 3 below from wrapping around.
    if (path.substr(0, dir.size()) != dir || path.size() <= dir.size() + 3) return;
    std::string_view name = path.substr(dir.size());
    if (name.find('/') != std::string_view::npos || name.substr(name.size() - 3) != ".po") return;
    out.emplace_back(name.substr(0, name.size() - 3));
  };
  // With no folder set and an AssetFS present, only an embedded tree can be listed; another kind
  // gives no languages here.
  if (g.TextsDir.empty() && AssetFS) {
    if (auto* tree = dynamic_cast<const EmbeddedTree*>(AssetFS)) {
      for (const EmbeddedFile& f : tree->Files()) take(f.Path);
    }
    return out;
  }
  std::error_code ec;
  // With ec given, a folder that can't be opened gives an empty range instead of an exception, so
  // a game without translations simply has none.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    take(dir + e.path().filename().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// The result points into g and into the engine's texts; it copies no wording.
std::vector<GameText> GameTexts(const Game& g) {
  return collector(g).run();
}

// Fallback decides when it is set. Otherwise it is the first named language of the first text in
// collecting order, and empty when there are no texts.
std::string SourceLanguage(const Game& g, const std::vector<GameText>& texts) {
  (void)g;
  if (!Fallback.empty()) return Fallback;
  for (const GameText& t : texts) {
    for (const Translation& tr : t.Words->T) {
      if (!tr.Lang.empty()) return tr.Lang;
    }
  }
  return "";
}

// A text without the source language falls back to its first translation, so a text written in one
// other language still has a source to compare with.
std::string SourceText(const Text& t, const std::string& source) {
  if (auto [s, ok] = t.lookup(source); ok) return s;
  return t.T.empty() ? "" : t.T.front().Text;
}

std::vector<std::string> GameLanguages(const Game& g, const std::vector<GameText>& texts) {
  std::set<std::string> langs;
  // The engine's default verbs carry its own translations, which say nothing of the game's.
  auto plainGame = New(Game{});
  for (const GameText& t : texts) {
    if (t.Engine) continue;
    if (t.Id.rfind("verb/", 0) == 0) {
      // In "verb/look/label" the name starts at 5 and the next slash is at 9, which leaves the 4
      // characters of "look".
      const Verb* d = plainGame->VerbManager->Find(t.Id.substr(5, t.Id.find('/', 5) - 5));
      if (d && d->Label == *t.Words) continue;
    }
    for (const Translation& tr : t.Words->T) {
      if (!tr.Lang.empty()) langs.insert(tr.Lang);
    }
  }
  for (const std::string& l : translationFiles(g)) langs.insert(l);
  // The set has merged the languages of the content with those of the files, so each code comes
  // once and in sorted order.
  return {langs.begin(), langs.end()};
}

TranslationFile ReadTranslation(const Game& g, const std::string& lang) {
  TranslationFile f;
  f.Path = translationPath(g, lang);
  auto bytes = g.TextsDir.empty() ? openAsset(f.Path) : ReadGameFile(f.Path);
  if (!bytes) {
    // A missing file is an ordinary case and leaves Found false with no problem. Any other failure
    // counts as found but unreadable, so it is reported and not mistaken for a language without a
    // file.
    if (!bytes.error().Is(ErrNotExist)) {
      f.Found = true;
      f.Po.Problems.push_back(f.Path + ": " + bytes.error().Text());
    }
    return f;
  }
  f.Found = true;
  f.Po = ParsePo(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                 f.Path);
  // A header without a language is accepted. One that names another language is reported, but its
  // entries are kept and still used under lang.
  if (!f.Po.Language.empty() && f.Po.Language != lang) {
    f.Po.Problems.push_back(f.Path + ": its header names the language " + q(f.Po.Language));
  }
  return f;
}

std::vector<std::string> ApplyTranslations(Game& g) {
  std::vector<std::string> langs;
  // Lang comes first, then Fallback; an empty code is left out, and so is the second when both are
  // the same.
  for (const std::string& l : {Lang, Fallback}) {
    if (!l.empty() && std::find(langs.begin(), langs.end(), l) == langs.end()) langs.push_back(l);
  }
  return ApplyTranslations(g, langs);
}

// Returns the problems found and goes on past each of them: a bad file or entry costs only its own
// translations. Texts are gathered once, and every language is then written into the same Text
// objects.
std::vector<std::string> ApplyTranslations(Game& g, const std::vector<std::string>& langs) {
  std::vector<std::string> problems;
  std::vector<std::pair<std::string, TranslationFile>> files;
  for (const std::string& lang : langs) {
    TranslationFile f;
    // The pseudo-language has no file. It goes on with an empty one, as its words are made from
    // the source text.
    if (lang != PseudoLanguage) {
      f = ReadTranslation(g, lang);
      problems.insert(problems.end(), f.Po.Problems.begin(), f.Po.Problems.end());
      // A file with no entries is dropped, but the problems that emptied it were already added
      // above.
      if (f.Po.Entries.empty()) continue;
    }
    files.emplace_back(lang, std::move(f));
  }
  // Nothing to fill in: the content stays exactly as the game built it.
  if (files.empty()) return problems;
  const std::vector<GameText> texts = GameTexts(g);
  const std::string source = SourceLanguage(g, texts);
  for (const auto& [lang, f] : files) {
    std::unordered_map<std::string, const PoEntry*> byId;
    // When two entries share a context, the later one in the file wins.
    for (const PoEntry& e : f.Po.Entries) byId[e.Context] = &e;
    for (const GameText& gt : texts) {
      // The records and actions are the game's own and not yet running: filling in their
      // translations is the last step of putting the content together.
      Text& t = gt.Engine ? g.EngineWords.Own(*gt.Words) : const_cast<Text&>(*gt.Words);
      // A copy, since the translations of t are changed further down.
      const std::string src = SourceText(t, source);
      std::string str;
      if (lang == PseudoLanguage) {
        str = PseudoText(src);
      } else {
        auto it = byId.find(gt.Id);
        if (it == byId.end()) continue;
        const PoEntry& e = *it->second;
        // The entry remembers the source it was translated from. If it has "Open door" and the
        // game now says "Open the door", the translation is left out and reported. This comes
        // before the fuzzy test, so an outdated entry is reported even when it is fuzzy or still
        // empty.
        if (e.Id != src) {
          problems.push_back(Sprintf("%s:%d: %s is outdated: the text now reads %q",
                                     {f.Path, e.Line, gt.Id, src}));
          continue;
        }
        // Unfinished entries are passed over without a problem, and the text keeps what it had.
        if (e.Fuzzy || e.Str.empty()) continue;
        str = e.Str;
      }
      // A lambda can't capture a structured binding in C++17, so the binding gets a plain
      // reference as a name.
      const std::string& code = lang;
      // Replaces a translation already there and appends only when the language is new, so
      // applying the same files again adds no duplicates.
      auto tr = std::find_if(t.T.begin(), t.T.end(),
                             [&](const Translation& x) { return x.Lang == code; });
      if (tr != t.T.end())
        tr->Text = str;
      else
        t.T.push_back({lang, str});
    }
  }
  return problems;
}

}  // namespace tolvane
