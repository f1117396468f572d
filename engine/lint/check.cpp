/*
 * Reads a game's registered records and collects findings for names that lead nowhere, assets of
 * the wrong kind or unreadable, walk targets outside the walkboxes and phrases that cannot be
 * filled. The constructor first gathers the names that may be used across records, then run() goes
 * through the content kind by kind. Action trees and conditions go to small visitors that send
 * each name back to ref(), which does the lookups. Flags are judged last: reads and sets are only
 * gathered on the way, since a set may be found after its read.
 */
#include "engine/lint/check.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/asset/fs.h"
#include "engine/core/game.h"
#include "engine/lint/fit.h"
#include "engine/model/visit.h"
#include "engine/scene/path.h"
#include "engine/util/format.h"
#include "platform/gfx/picture.h"

namespace tolvane {
namespace {

// Quotes keep an empty name, or one with spaces in it, visible in the report.
std::string q(const std::string& s) {
  return Sprintf("%q", {s});
}

// Good for one run: run() moves the findings out, and the sets filled on the way are not reset.
class checker {
 public:
  // The names are gathered before any check because an item may name a hotspot of any scene, and
  // an action outside a dialog may name a node of any dialog.
  explicit checker(Game& g) : g(g) {
    // Flags the game declares count as set, even when no action sets them.
    for (const std::string& f : g.Flags) flagsSet.insert(f);
    for (const std::string& name : g.SceneManager->order) {
      const Scene& s = g.SceneManager->MustRef(name);
      for (const Hotspot& h : s.Hotspots) hotspotNames.insert(h.Name);
      // Items can be used on exits too, so exits are listed under the name ExitName builds for
      // them.
      for (const Exit& e : s.Exits) hotspotNames.insert(ExitName(e));
    }
    for (const std::string& name : g.CharacterManager->order) {
      const Character& c = g.CharacterManager->MustRef(name);
      // A character's hotspot without a name of its own goes by the character's name.
      if (c.Hotspot) hotspotNames.insert(c.Hotspot->Name.empty() ? c.Name : c.Hotspot->Name);
    }
    for (const std::string& name : g.DialogManager->order) {
      for (const DialogNode& n : g.DialogManager->MustRef(name).Nodes) nodeNames.insert(n.Name);
    }
  }

  // The order of the passes is the order of the report. Each pass that walks actions can add to
  // flagsSet, so a new one belongs before the flag loop.
  std::vector<Finding> run() {
    stages();
    scenes();
    characters();
    items();
    dialogs();
    scripts();
    verbs();
    phrases();
    widgets();
    assets();
    // These findings skip add(), so repeats among them are not dropped. The call swaps
    // translations into g while it measures and puts the old ones back before it returns.
    for (Finding& f : CheckTextFit(g)) found.push_back(std::move(f));
    // Only now is every SetFlag known.
    for (const auto& [record, flag] : flagReads) {
      if (!flagsSet.count(flag)) {
        add(record, "flag " + q(flag) + " is read but no SetFlag or Game.Flags sets it");
      }
    }
    // A member is not moved on return by itself; without the move the whole list would be copied.
    return std::move(found);
  }

 private:
  // Checks each name an action tree refers to, in the record it stands in.
  class refs final : public ActionVisitor {
   public:
    // dlg is the dialog whose choice holds the action, or null elsewhere; ref() uses it to decide
    // which nodes may be named.
    refs(checker& c, std::string record, const Dialog* dlg)
        : c(c), record(std::move(record)), dlg(dlg) {}
    // Name() reports under the latest kind given here, so the kind has to arrive before the names
    // that belong to it. It is stored as a string because a view may not outlive the call.
    void Kind(std::string_view k) override { kind = k; }
    void Name(RefKind k, const std::string& name) override { c.ref(record, kind, dlg, k, name); }

   private:
    checker& c;
    std::string record;
    const Dialog* dlg;
    std::string kind;
  };

  // Checks what a widget holds and names, each under the field that holds it.
  class widgetRefs final : public WidgetVisitor {
   public:
    widgetRefs(checker& c, std::string record) : c(c), record(std::move(record)) {}
    // The field joins the record, so an action under OnClick of widget "map" is reported at:
    // widget "map" OnClick.
    void Holds(std::string_view field, const ActionPtr& a) override {
      c.walk(record + " " + std::string(field), a);
    }
    void Holds(std::string_view field, const ConditionPtr& cond) override {
      c.walk(record + " " + std::string(field), cond);
    }
    // Here the field stands where an action's kind would. The null dialog means a node named by a
    // widget may belong to any dialog.
    void Name(std::string_view field, RefKind k, const std::string& name) override {
      c.ref(record, std::string(field), nullptr, k, name);
    }

   private:
    checker& c;
    std::string record;
  };

  // One record and problem pair is reported once, however often the tree repeats the mistake. The
  // first occurrence fixes its place in the report.
  void add(const std::string& record, const std::string& problem) {
    if (seen.insert(record + "\n" + problem).second) found.push_back({record, problem});
  }

  // Each tree gets a new visitor, so the kind left over from one tree cannot label a name in the
  // next.
  void walk(const std::string& record, const ActionPtr& a, const Dialog* dlg = nullptr) {
    refs r(*this, record, dlg);
    r.Child(a);
  }
  void walk(const std::string& record, const ConditionPtr& c) {
    refs r(*this, record, nullptr);
    r.Child(c);
  }

  // Resolves one name according to its role. For a field "Character" holding "bob", with no such
  // character, the problem reads: Character: unknown character "bob".
  void ref(const std::string& record, const std::string& kind, const Dialog* dlg, RefKind k,
           const std::string& name) {
    auto unknown = [&](const char* what) {
      add(record, kind + ": unknown " + what + " " + q(name));
    };
    switch (k) {
      // Giving, taking and reading need only a registered item; whether the player could hold it
      // at that point is not judged.
      case RefItemGiven:
      case RefItemTaken:
      case RefItemRead:
        if (!g.ItemManager->Has(name)) unknown("item");
        break;
      // A set counts wherever it stands, even in a script or dialog that nothing starts.
      case RefFlagSet:
        flagsSet.insert(name);
        break;
      // Kept with its record and judged at the end of run(), when the sets are complete.
      case RefFlagRead:
        flagReads.emplace_back(record, name);
        break;
      // Clearing does not count as setting: a flag that is only cleared and read is still
      // reported.
      case RefFlagCleared:
      case RefVarSet:
        break;
      case RefDialog:
        if (!g.DialogManager->Has(name)) unknown("dialog");
        break;
      case RefNode:
        // Inside a dialog's choices the node must be one of that dialog's; elsewhere the dialog
        // running at the time is unknown, so any dialog's node will do.
        if (dlg ? !dlg->Node(name) : !nodeNames.count(name)) {
          add(record, kind + ": unknown node " + q(name) +
                          (dlg ? " in dialog " + q(dlg->Name) : std::string(" in any dialog")));
        }
        break;
      // An empty speaker is accepted, as it is for a dialog node's lines.
      case RefSpeaker:
        if (!name.empty() && !g.CharacterManager->Has(name)) unknown("speaker");
        break;
      // Unlike a speaker, an empty name gets no exemption here.
      case RefCharacter:
        if (!g.CharacterManager->Has(name)) unknown("character");
        break;
      case RefScript:
        if (!g.ScriptManager->Has(name)) unknown("script");
        break;
      case RefScene:
        if (!g.SceneManager->Has(name)) unknown("scene");
        break;
      case RefSound:
        asset(record, kind + " sound", name, AssetAudio);
        break;
      case RefSceneRead:
        if (!g.SceneManager->Has(name)) unknown("scene");
        break;
      case RefVarRead:
        // Game code may set variables directly, so a variable no SetVar sets is no finding.
        break;
    }
  }

  // An asset name used as a picture or a sound: registered, and of that kind.
  void asset(const std::string& record, const std::string& what, const std::string& name,
             AssetKind kind) {
    const Asset* a = g.AssetManager->Find(name);
    if (!a) {
      add(record, what + ": unknown asset " + q(name));
    } else if (a->Kind != kind) {
      // The message tells what the asset is, not what was wanted: a Background naming a sound
      // "door" reads: Background: asset "door" is a sound.
      add(record,
          what + ": asset " + q(name) + " is " + (a->Kind == AssetImage ? "a picture" : "a sound"));
    }
  }

  void stages() {
    for (const std::string& name : g.StageManager->order) {
      const Stage& st = g.StageManager->MustRef(name);
      std::string rec = "stage " + q(name);
      // A stage may go without a background, so only a name that is given is looked up.
      if (!st.Background.empty()) asset(rec, "Background", st.Background, AssetImage);
      walk(rec + " OnEnter", st.OnEnter);
      walk(rec + " OnLeave", st.OnLeave);
    }
  }

  // Shared by scene hotspots and character hotspots; rec already says which one it is.
  void hotspot(const std::string& rec, const Hotspot& h) {
    walk(rec + " OnLook", h.OnLook);
    walk(rec + " OnUse", h.OnUse);
    walk(rec + " OnTalk", h.OnTalk);
    walk(rec + " OnTake", h.OnTake);
    walk(rec + " OnGive", h.OnGive);
    for (const auto& [item, a] : sorted(h.OnUseWith)) {
      std::string r = rec + " OnUseWith " + q(item);
      // The action is walked even when its key is unknown, so one run shows the problems of both.
      if (!g.ItemManager->Has(item)) add(r, "unknown item " + q(item));
      walk(r, a);
    }
    walk(rec + " OnUseWithAny", h.OnUseWithAny);
    for (const auto& [verb, a] : sorted(h.OnVerb)) {
      std::string r = rec + " OnVerb " + q(verb);
      if (!g.VerbManager->Has(verb)) add(r, "unknown verb " + q(verb));
      walk(r, a);
    }
  }

  void scenes() {
    for (const std::string& name : g.SceneManager->order) {
      const Scene& s = g.SceneManager->MustRef(name);
      std::string rec = "scene " + q(name);
      // There is no test for an empty name here, unlike Music below: a scene has to end up with a
      // registered picture.
      asset(rec, "Background", s.BackgroundAsset(), AssetImage);
      if (!s.Music.empty()) asset(rec, "Music", s.Music, AssetAudio);
      // Hotspots and exits are counted together, because an exit is pointed at by name like a
      // hotspot and the two can clash.
      std::unordered_map<std::string, int> names;
      for (const Hotspot& h : s.Hotspots) {
        ++names[h.Name];
        hotspot(rec + " hotspot " + q(h.Name), h);
        if (h.WalkTo) walkable(rec + " hotspot " + q(h.Name), "WalkTo", s, *h.WalkTo);
      }
      for (const Exit& e : s.Exits) {
        std::string r = rec + " exit " + q(ExitName(e));
        ++names[ExitName(e)];
        if (e.WalkTo) walkable(r, "WalkTo", s, *e.WalkTo);
        // Arrive is a point in the scene the exit leads to, so it is tested against that scene's
        // walkboxes and not this one's. With no such scene there is nothing to test it against.
        if (const Scene* to = g.SceneManager->Find(e.To); e.Arrive && to) {
          walkable(r, "Arrive", *to, *e.Arrive);
        }
        // Needs is a bare flag name, not a condition, so no visitor would see it; it joins the
        // flag reads by hand.
        if (!e.Needs.empty()) flagReads.emplace_back(r + " Needs", e.Needs);
        walk(r + " Blocked", e.Blocked);
        walk(r + " OnLook", e.OnLook);
        walk(r + " OnTake", e.OnTake);
        // The game-wide responses stand in where the exit has none.
        if (!e.OnLook && g.ExitLook) walk(r + " ExitLook", g.ExitLook(e));
        // The response is built from the exit, so there is no tree to walk until the game's
        // function is called. Calling it builds the action without running it.
        if (!e.OnTake && g.ExitTake) walk(r + " ExitTake", g.ExitTake(e));
      }
      // Reported once per name, at its first hotspot, in list order.
      for (const Hotspot& h : s.Hotspots) dup(rec, names, h.Name);
      for (const Exit& e : s.Exits) dup(rec, names, ExitName(e));
      // Pictures and tied hotspots are validated; what a prop's condition reads is not.
      for (const Prop& p : s.Props) walk(rec + " prop " + q(p.Name) + " When", p.When);
      for (const Trigger& t : s.Triggers) {
        // Both halves matter to the flag check: When may read flags and Do may set them.
        std::string r = rec + " trigger " + q(t.Name);
        walk(r + " When", t.When);
        walk(r + " Do", t.Do);
      }
      walk(rec + " OnEnter", s.OnEnter);
      walk(rec + " OnLeave", s.OnLeave);
    }
  }

  // A point the player is sent to that lies outside every walkbox of scene s: the walk stops at
  // the nearest walkable point instead.
  void walkable(const std::string& rec, const char* field, const Scene& s, Point p) {
    // A scene's own list replaces the game's even when it is empty. An empty list sets no limit,
    // so it gives no finding.
    const std::vector<Polygon>& boxes = s.Walkboxes ? *s.Walkboxes : g.Walkboxes;
    if (boxes.empty() || containingPolygon(p, boxes) >= 0) return;
    add(rec, Sprintf("%s (%v, %v) is outside the walkboxes of scene %q: the player stops short",
                     {field, p.X, p.Y, s.Name}));
  }

  void dup(const std::string& rec, std::unordered_map<std::string, int>& names,
           const std::string& name) {
    int& n = names[name];
    if (n > 1)
      add(rec, Sprintf("%d hotspots named %q: only the first can be pointed at", {n, name}));
    // Zeroing marks the name as reported. With two hotspots named "door" the first call sees 2 and
    // reports, the second sees 0 and stays silent; an exit of the same name would be silent too.
    n = 0;
  }

  void characters() {
    for (const std::string& name : g.CharacterManager->order) {
      const Character& c = g.CharacterManager->MustRef(name);
      const std::string rec = "character " + q(name);
      if (!c.Sprite.empty()) asset(rec, "Sprite", c.Sprite, AssetImage);
      // A character without a hotspot cannot be pointed at, so nothing below applies to it.
      if (!c.Hotspot) continue;
      hotspot(rec + " hotspot", *c.Hotspot);
      if (!c.Hotspot->WalkTo) continue;
      // Its walk-to moves with the character: checked where each scene places it.
      for (const std::string& sn : g.SceneManager->order) {
        const Scene& s = g.SceneManager->MustRef(sn);
        if (!s.Actors) continue;
        for (const SceneActor& a : *s.Actors) {
          if (a.CharacterName != name) continue;
          // WalkTo is an offset from where the character stands: placed at (100, 120) with WalkTo
          // (-10, 5), the point tested is (90, 125). A character no scene places is not tested.
          walkable(rec + " hotspot", "WalkTo", s,
                   {a.At.X + c.Hotspot->WalkTo->X, a.At.Y + c.Hotspot->WalkTo->Y});
        }
      }
    }
  }

  void items() {
    for (const std::string& name : g.ItemManager->order) {
      const Item& it = g.ItemManager->MustRef(name);
      std::string rec = "item " + q(name);
      if (!it.Sprite.empty()) asset(rec, "Sprite", it.Sprite, AssetImage);
      walk(rec + " OnUseSelf", it.OnUseSelf);
      walk(rec + " OnLook", it.OnLook);
      // Keys are matched against the hotspots of all scenes, since an item can be carried from one
      // to another.
      for (const auto& [spot, a] : sorted(it.OnUseWith)) {
        std::string r = rec + " OnUseWith " + q(spot);
        // A key is a hotspot, or the item this one combines with.
        if (!hotspotNames.count(spot) && !g.ItemManager->Has(spot)) {
          add(r, "no scene has a hotspot " + q(spot) + " and no item has that name");
        }
        walk(r, a);
      }
      walk(rec + " OnUseWithAny", it.OnUseWithAny);
    }
  }

  void dialogs() {
    for (const std::string& name : g.DialogManager->order) {
      const Dialog& d = g.DialogManager->MustRef(name);
      std::string rec = "dialog " + q(name);
      if (d.Nodes.empty())
        add(rec, "no nodes: it never opens");
      else if (!d.Start.empty() && !d.Node(d.Start)) {
        // An empty Start is accepted; only a given name that matches no node is reported.
        add(rec, "Start: unknown node " + q(d.Start) + ": it never opens");
      }
      // The set is new for each dialog: two dialogs may use the same node name, one dialog may
      // not.
      std::unordered_set<std::string> nodes;
      for (const DialogNode& n : d.Nodes) {
        std::string nr = rec + " node " + q(n.Name);
        // The later node's lines and choices are still checked below, under the same record name.
        if (!nodes.insert(n.Name).second) add(nr, "a second node of this name is never reached");
        for (size_t i = 0; i < n.Lines.size(); ++i) {
          // A line's speaker is a plain field outside any action, so it is looked up here and not
          // through ref().
          const std::string& sp = n.Lines[i].Speaker;
          if (!sp.empty() && !g.CharacterManager->Has(sp)) {
            add(nr + Sprintf(" line %d", {int(i)}), "unknown speaker " + q(sp));
          }
        }
        for (size_t i = 0; i < n.Choices.size(); ++i) {
          const DialogChoice& c = n.Choices[i];
          // Lines and choices are numbered from 0 in the report.
          std::string cr = nr + Sprintf(" choice %d", {int(i)});
          walk(cr + " Show", c.Show);
          // Passing the dialog makes a node named here resolve within this dialog only.
          for (const ActionPtr& a : c.Actions) walk(cr + " Actions", a, &d);
        }
      }
    }
  }

  void scripts() {
    for (const std::string& name : g.ScriptManager->order) {
      walk("script " + q(name), g.ScriptManager->MustRef(name).Actions);
    }
  }

  // Only the default actions are walked here; the verbs' wording is left to phrases().
  void verbs() {
    for (const std::string& name : g.VerbManager->order) {
      walk("verb " + q(name) + " Default", g.VerbManager->MustRef(name).Default);
    }
  }

  // The verbs' and items' phrases: each placeholder a slot the line fills and a form some thing
  // gives; and each form a thing gives one that some phrase asks for, so a misspelt name shows.
  void phrases() {
    // The order matters: given must be full before the phrases are read, and asked must be full
    // before the last loop looks for unused forms.
    std::set<std::string> given, asked;
    // The pointers lead into the registered records, so nothing may be registered while this runs.
    std::vector<std::pair<std::string, const Forms*>> holders;
    for (const std::string& name : g.SceneManager->order) {
      const Scene& s = g.SceneManager->MustRef(name);
      for (const Hotspot& h : s.Hotspots) {
        holders.emplace_back("scene " + q(name) + " hotspot " + q(h.Name), &h.Forms);
      }
      for (const Exit& e : s.Exits) {
        holders.emplace_back("scene " + q(name) + " exit " + q(ExitName(e)), &e.Forms);
      }
    }
    for (const std::string& name : g.ItemManager->order) {
      holders.emplace_back("item " + q(name), &g.ItemManager->MustRef(name).Forms);
    }
    for (const std::string& name : g.CharacterManager->order) {
      const Character& c = g.CharacterManager->MustRef(name);
      holders.emplace_back("character " + q(name), &c.Forms);
      // The hotspot's forms are held apart from the character's own, so a finding tells which of
      // the two to correct.
      if (c.Hotspot) holders.emplace_back("character " + q(name) + " hotspot", &c.Hotspot->Forms);
    }
    for (const auto& [rec, fs] : holders) {
      for (const auto& [form, t] : *fs) given.insert(form);
    }
    std::vector<Placeholder> ps;
    std::string why;
    auto pattern = [&](const std::string& rec, const Text& t,
                       std::initializer_list<const char*> slots) {
      // Each translation is parsed by itself, as languages may ask for different forms.
      for (const Translation& tr : t.T) {
        const std::string where = rec + (tr.Lang.empty() ? "" : " (" + tr.Lang + ")");
        // A phrase that does not parse gives its reason as the finding, and its forms do not count
        // as asked for.
        if (!ParsePhrase(tr.Text, ps, why)) {
          add(where, why);
          continue;
        }
        for (const Placeholder& p : ps) {
          // Rebuilds the placeholder as written: slot "item" with form "acc" shows as {item.acc}.
          const std::string shown = "{" + p.Slot + (p.Form.empty() ? "" : "." + p.Form) + "}";
          if (std::find(slots.begin(), slots.end(), p.Slot) == slots.end()) {
            std::string names;
            for (const char* s : slots) names += std::string(names.empty() ? "" : ", ") + s;
            add(where, "unknown placeholder " + shown + ": this line names only " + names);
          } else if (!p.Form.empty() && !given.count(p.Form)) {
            add(where, "unknown form " + q(p.Form) + " in " + shown + ": no thing gives it");
          }
          // Counted even when the slot is wrong or nothing gives the form, so one mistake in a
          // phrase is not reported again as an unused form.
          if (!p.Form.empty()) asked.insert(p.Form);
        }
      }
    };
    for (const std::string& name : g.VerbManager->order) {
      const Verb& v = g.VerbManager->MustRef(name);
      // The braces list the slots each line may name: one object for a plain phrase, the held item
      // and its target for the others.
      pattern("verb " + q(name) + " Phrase", v.Phrase, {"obj"});
      pattern("verb " + q(name) + " PhraseWith", v.PhraseWith, {"item", "target"});
      if (!v.PhraseWith.Empty() && name != "use") {
        add("verb " + q(name) + " PhraseWith", "only the \"use\" verb's is shown");
      }
    }
    for (const std::string& name : g.ItemManager->order) {
      pattern("item " + q(name) + " UsePhrase", g.ItemManager->MustRef(name).UsePhrase,
              {"item", "target"});
    }
    for (const auto& [rec, fs] : holders) {
      for (const auto& [form, t] : *fs) {
        // A form given as "ack" while the phrases ask for "acc" turns up here, under the thing
        // that gives it.
        if (!asked.count(form))
          add(rec + " Forms", "form " + q(form) + " is asked for by no phrase");
      }
    }
  }

  void widgets() {
    for (const std::string& name : g.WidgetManager->order) {
      widgetRefs r(*this, "widget " + q(name));
      // The widget reports its own fields to the visitor, so this loop needs no knowledge of
      // widget types.
      g.WidgetManager->MustRef(name)->Describe(r);
    }
  }

  void assets() {
    for (const std::string& name : g.AssetManager->order) {
      const Asset& a = g.AssetManager->MustRef(name);
      // An optional asset may be absent, and its file is not opened even when it exists.
      if (a.Optional) continue;
      std::string rec = "asset " + q(name);
      // Pictures are decoded as well as opened; for a sound, being able to open the file is
      // enough.
      auto bytes = openAsset(a.Path);
      if (!bytes) {
        add(rec, "no file " + q(a.Path) + (AssetFS ? " in the asset tree" : " on disk"));
      } else if (a.Kind == AssetImage && !DecodePicture(*bytes)) {
        add(rec, "file " + q(a.Path) + " is not a picture that can be read");
      }
    }
  }

  // Hash maps in name order, so the report is the same on every run.
  template <class M>
  static std::vector<std::pair<std::string, ActionPtr>> sorted(const M& m) {
    // The copy holds the action pointers, not the trees. Callers loop straight over the returned
    // vector, which lives until their loop ends.
    std::vector<std::pair<std::string, ActionPtr>> v(m.begin(), m.end());
    std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    return v;
  }

  // Not const, because CheckTextFit changes the game for a while; it must outlive the checker.
  Game& g;
  std::vector<Finding> found;
  // Record and problem joined by a line break, for add() to recognise repeats.
  std::set<std::string> seen;
  // Starts with Game.Flags and grows as ref() meets sets, so it is complete only after the passes.
  std::unordered_set<std::string> flagsSet;
  std::vector<std::pair<std::string, std::string>> flagReads;  // record, flag
  std::unordered_set<std::string> hotspotNames;                // across every scene
  std::unordered_set<std::string> nodeNames;                   // across every dialog
};

}  // namespace

// A new checker for each call, so no finding or flag carries over from an earlier check.
std::vector<Finding> CheckContent(Game& g) {
  return checker(g).run();
}

}  // namespace tolvane
