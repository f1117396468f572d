#include "engine/lint/fit.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/i18n/font.h"
#include "engine/util/format.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/default_ui.h"
#include "engine/widget/dialog_box.h"
#include "engine/widget/end_card.h"
#include "engine/widget/speech_bubble.h"
#include "engine/widget/status_line.h"
#include "engine/widget/topbar.h"

namespace tolvane {

namespace {

// The columns and rows a line of text drawn at (x, y) paints: the pen starts one pixel in, the
// glyph bodies fill rows 1 to 13 of their cells.
struct band {
  int x0, x1, y0, y1;
};
band lineBand(int x, int y, const std::string& s) {
  return {x + 1, x + TextWidth(s), y + 1, y + 13};
}

// The game's widgets the engine lays text out in.
struct layouts {
  const SpeechBubble* speech = nullptr;
  const DialogBox* dialog = nullptr;
  const StatusLine* status = nullptr;
  std::string statusName;
  const TopBar* top = nullptr;
  std::string topName;
  std::vector<std::pair<std::string, const CharacterPanel*>> panels;
  const EndCard* endCard = nullptr;
  std::vector<WidgetPtr> all;
};

template <class T>
const T* recordOf(const WidgetPtr& w) {
  auto* of = dynamic_cast<const WidgetOf<T>*>(w.get());
  return of ? &of->record() : nullptr;
}

layouts findLayouts(const Manager<Widget>& m) {
  layouts u;
  for (const std::string& name : m.order) {
    const WidgetPtr& w = m.MustRef(name);
    u.all.push_back(w);
    if (auto* r = recordOf<SpeechBubble>(w); r && !u.speech) u.speech = r;
    if (auto* r = recordOf<DialogBox>(w); r && !u.dialog) u.dialog = r;
    if (auto* r = recordOf<StatusLine>(w); r && !u.status) {
      u.status = r;
      u.statusName = name;
    }
    if (auto* r = recordOf<TopBar>(w); r && !u.top) {
      u.top = r;
      u.topName = name;
    }
    if (auto* r = recordOf<CharacterPanel>(w)) u.panels.emplace_back(name, r);
    if (auto* r = recordOf<EndCard>(w); r && !u.endCard) u.endCard = r;
  }
  return u;
}

// A game of its own for laying texts out: g's content shared, its own run-time state to arrange,
// and the default interface when g registers none, as Run would give it.
std::unique_ptr<Game> scratchOf(const Game& g) {
  Game spec;
  spec.Width = g.Width;
  spec.Height = g.Height;
  spec.ItemManager = g.ItemManager;
  spec.SceneManager = g.SceneManager;
  spec.CharacterManager = g.CharacterManager;
  spec.DialogManager = g.DialogManager;
  spec.ScriptManager = g.ScriptManager;
  spec.AssetManager = g.AssetManager;
  spec.VerbManager = g.VerbManager;
  spec.EngineWords = g.EngineWords;
  spec.ThemeManager = g.ThemeManager;
  spec.StageManager = g.StageManager;
  spec.SceneRect = g.SceneRect;
  spec.StartTheme = g.StartTheme;
  spec.Player = g.Player;
  if (g.WidgetManager->Len() > 0) spec.WidgetManager = g.WidgetManager;
  auto s = New(std::move(spec));
  if (s->WidgetManager->Len() == 0) RegisterDefaultUI(*s);
  return s;
}

class langScope {
 public:
  explicit langScope(const std::string& l) : saved(Lang) { Lang = l; }
  ~langScope() { Lang = saved; }
  langScope(const langScope&) = delete;
  langScope& operator=(const langScope&) = delete;

 private:
  std::string saved;
};

class fitter {
 public:
  explicit fitter(const Game& g)
      : g(g), owned(scratchOf(g)), s(owned.get()), own(findLayouts(*s->WidgetManager)), u(own) {}
  // Lays the texts out in a running game, as it stands; only the measures that arrange nothing
  // may be used.
  explicit fitter(Game& live) : g(live), s(&live), own(findLayouts(*live.WidgetManager)), u(own) {}
  // found: the live game's widgets, as findLayouts found them.
  fitter(Game& live, const layouts& found) : g(live), s(&live), u(found) {}
  fitter(const fitter&) = delete;
  fitter& operator=(const fitter&) = delete;

  // --- The boxes. Each returns the pixels lacking (0: it fits) and says why in `why`. -------

  int speech(const std::string& speaker, const std::string& scene, const std::string& str,
             std::string& why) {
    if (!u.speech) return 0;
    std::vector<std::optional<Point>> at;
    for (const std::string& name : g.SceneManager->order) {
      if (!scene.empty() && name != scene) continue;
      const Scene& sc = g.SceneManager->MustRef(name);
      if (!sc.Actors) continue;
      for (const SceneActor& a : *sc.Actors) {
        if (a.CharacterName == speaker) at.emplace_back(a.At);
      }
    }
    if (at.empty()) at.emplace_back(std::nullopt);
    int worst = 0;
    for (const auto& p : at) {
      Runtime& rt = s->rt();
      rt.cast.chars.clear();
      const Character* c = g.CharacterManager->Find(speaker);
      if (p && c) {
        runtimeChar rc;
        rc.def = *c;
        rc.pos = *p;
        rt.cast.chars.emplace(speaker, std::move(rc));
      }
      rt.hud.speech = {true, speaker, str};
      const SpeechBubble::layout l = u.speech->place(*s);
      const int w = int(l.box.W), h = int(l.box.H), y = int(l.box.Y);
      auto worse = [&](int lack, std::string what) {
        if (lack > worst) {
          worst = lack;
          why = std::move(what);
        }
      };
      worse(w - (g.Width - 4), "wider than the screen");
      worse(y + h - (g.Height - 2), "taller than the screen");
      if (p && c) {
        // Pushed down at the top edge, the bubble comes over the speaker's head.
        const double figureH = c->H == 0 ? 56 : c->H;
        const int head = int(p->Y - figureH);
        worse(y + h - head, Sprintf("over the head of %q, pushed down at the top edge", {speaker}));
      }
    }
    s->rt().cast.chars.clear();
    s->rt().hud.speech = {};
    return worst;
  }

  int dialogLine(const std::string& str, std::string& why) {
    if (!u.dialog) return 0;
    const Rectangle b = u.dialog->box(*s);
    const int pad = u.dialog->padding(), lh = u.dialog->lineHeight();
    const int avail = int(b.W) - 2 * pad;
    const std::vector<std::string> rows = WrapText(str, avail);
    int widest = 0;
    for (const std::string& r : rows) widest = std::max(widest, TextWidth(r));
    const int tall = 18 + (int(rows.size()) - 1) * lh + 14 - int(b.H);
    if (tall > 0 && tall >= widest - avail) {
      why = Sprintf("%d rows, the last below the box's bottom", {int(rows.size())});
      return tall;
    }
    if (widest > avail) {
      why = "a word wider than the box";
      return widest - avail;
    }
    return 0;
  }

  int speakerLabel(const std::string& name, std::string& why) {
    if (!u.dialog) return 0;
    const Rectangle b = u.dialog->box(*s);
    const int avail = int(b.W) - 2 * u.dialog->padding();
    const int w = TextWidth(name + ":");
    why = "the speaker's name wider than the dialog box";
    return w - avail;
  }

  int choice(const std::string& str, int index, std::string& why) {
    if (!u.dialog) return 0;
    const Rectangle b = u.dialog->box(*s);
    const int pad = u.dialog->padding(), lh = u.dialog->lineHeight();
    if (str.find('\n') != std::string::npos) {
      why = "a line break in a choice, whose row holds one line";
      return lh;
    }
    const int below = 4 + index * lh + lh - 1 - int(b.H);
    if (below > 0) {
      why = Sprintf("row %d below the box's bottom when every choice is offered", {index + 1});
      return below;
    }
    why = "wider than its row";
    return TextWidth(str) + 4 - (int(b.W) - 2 * pad);
  }

  // The status line: off the screen, or over another widget.
  int statusLine(const std::string& str, std::string& why) {
    if (!u.status || str.empty()) return 0;
    const int w = u.status->ScreenWidth == 0 ? g.Width : u.status->ScreenWidth;
    const int x = u.status->textX(TextWidth(str), w);
    band b = lineBand(x, u.status->Y, str);
    if (u.status->Panel) {
      const Rectangle r = u.status->panelAt(x, TextWidth(str));
      b = {int(r.X), int(r.X + r.W) - 1, int(r.Y), int(r.Y + r.H) - 1};
    }
    int worst = 0;
    if (b.x0 < 0) {
      worst = -b.x0;
      why = "off the screen's left edge";
    }
    if (b.x1 >= g.Width && b.x1 - g.Width + 1 > worst) {
      worst = b.x1 - g.Width + 1;
      why = "off the screen's right edge";
    }
    // Where even one letter would stand: a widget there lies under the line whatever it
    // says (a dialog box shown instead of it), which no shorter text mends.
    const int ax0 = u.status->Align == AlignRight  ? b.x1 - GlyphW + 1
                    : u.status->Align == AlignLeft ? b.x0
                                                   : (b.x0 + b.x1) / 2 - GlyphW / 2;
    // The letters from the capitals' tops down: descenders and the baseline may touch a bar
    // below by four rows, as the default interface's status line does. A panel covers all its
    // rows.
    const int cx0 = std::min(b.x0, ax0), cx1 = std::max(b.x1, ax0 + GlyphW - 1);
    if (u.status->Panel)
      blockers(b.y0, b.y1, cx0, cx1);
    else
      blockers(b.y0 + 2, b.y1 - 4, cx0, cx1);
    for (const auto& [name, cols] : blocked) {
      int lo = INT32_MAX, hi = INT32_MIN;
      for (int cx = std::max(b.x0, 0); cx <= std::min(b.x1, g.Width - 1); ++cx) {
        if (cols[cx]) {
          lo = std::min(lo, cx);
          hi = std::max(hi, cx);
        }
      }
      if (lo > hi) continue;
      bool underAnchor = false;
      for (int cx = std::max(ax0, 0); cx < std::min(ax0 + GlyphW, g.Width); ++cx) {
        underAnchor = underAnchor || cols[cx];
      }
      if (underAnchor) continue;
      int lack = u.status->Align == AlignRight  ? hi - b.x0 + 1
                 : u.status->Align == AlignLeft ? b.x1 - lo + 1
                                                : hi - lo + 1;
      if (lack > worst) {
        worst = lack;
        why = Sprintf("over widget %q", {name});
      }
    }
    return worst;
  }

  int endCard(const std::string& str, std::string& why) {
    if (!u.endCard) return 0;
    // As the card lays it out: broken where it breaks and wrapped, each line centred, the block
    // around the middle, above the hint line when the card offers one.
    const std::vector<std::string> lines = EndCard::Lines(str, g.Width);
    const int n = static_cast<int>(lines.size());
    const int top = g.Height / 2 - 8 - (n - 1) * GlyphH / 2;
    const int floor =
        u.endCard->Offer == EndCardOffersNothing || u.endCard->HintLine(g.EngineWords).empty()
            ? g.Height - 1
            : g.Height - GlyphH - 6;
    int worst = 0;
    for (int i = 0; i < n; ++i) {
      const band b = lineBand((g.Width - TextWidth(lines[i])) / 2, top + i * GlyphH, lines[i]);
      if (-b.x0 > worst) {
        worst = -b.x0;
        why = "a word wider than the screen";
      }
    }
    if (-(top + 1) > worst) {
      worst = -(top + 1);
      why = Sprintf("%d lines, above the screen's top", {n});
    }
    const int bottom = top + (n - 1) * GlyphH + 13;
    if (bottom - floor > worst) {
      worst = bottom - floor;
      why = Sprintf("%d lines, the last %s",
                    {n, floor == g.Height - 1 ? std::string("below the screen")
                                              : std::string("over the hint line")});
    }
    return worst;
  }

  // The top bar's three fields in one row: the left text, the score in the middle, the time.
  int topBar(const std::string& left, std::string& why) {
    if (!u.top) return 0;
    const band l = lineBand(4, -1, left);
    int worst = l.x1 - (g.Width - 1);
    why = "off the screen's right edge";
    auto apart = [&](const band& a, const std::string& what) {
      // One pixel of shadow and one of space between two fields.
      const int lack = a.x0 > l.x1 ? 0 : l.x1 + 2 - a.x0;
      if (lack > worst) {
        worst = lack;
        why = "over the " + what;
      }
    };
    if (!u.top->ScoreVar.empty()) {
      s->State.SetVar(u.top->ScoreVar, static_cast<long long>(std::max(u.top->ScoreMax, 100)));
      const std::string sc = u.top->scoreText(*s);
      apart(lineBand((g.Width - TextWidth(sc)) / 2, -1, sc), "score");
    }
    if (!u.top->TimeVar.empty()) {
      const std::string tm = varText(s->State.Var(u.top->TimeVar));
      if (!tm.empty()) apart(lineBand(g.Width - TextWidth(tm) - 4, -1, tm), "time");
    }
    return worst;
  }

  // A panel's row of text: row 0 is the first under its top edge.
  int panelRow(const CharacterPanel& p, int row, const std::string& str, std::string& why) {
    const int tx = int(p.Bounds.X) + 28;
    const int top = int(p.Bounds.Y) + 1 + 10 * row;
    const band b = lineBand(tx, top, str);
    const int right = int(p.Bounds.X + p.Bounds.W) - 2, bottom = int(p.Bounds.Y + p.Bounds.H) - 2;
    int worst = 0;
    if (b.x1 - right > worst) {
      worst = b.x1 - right;
      why = "wider than the panel";
    }
    if (b.y1 - bottom > worst) {
      worst = b.y1 - bottom;
      why = Sprintf("row %d below the panel's bottom", {row + 1});
    }
    return worst;
  }

  // The rows of a panel as it draws them now, each with the text it holds.
  // With vars null the stats rows hold their labels only.
  std::vector<std::pair<int, std::string>> panelRows(const CharacterPanel& p, const State* vars) {
    std::vector<std::pair<int, std::string>> rows;
    int row = 0;
    if (!p.Title.Empty() && !p.Title.String().empty()) rows.emplace_back(row++, p.Title.String());
    if (const Character* c = g.CharacterManager->Find(p.Character)) {
      rows.emplace_back(row++, c->DisplayName().String());
    }
    for (const CharStat& st : p.Stats) {
      rows.emplace_back(
          row++, vars ? Sprintf("%s: %v", {st.Label.String(), valueForm(vars->Var(st.VarKey))})
                      : st.Label.String() + ":");
    }
    return rows;
  }

  Game& scratch() { return *s; }
  const layouts& ui() const { return u; }

 private:
  // For each widget that takes clicks, which columns of rows y0..y1 it covers.
  // Which columns from x0 to x1 each widget covers in the rows; the others stay clear. The
  // explorer asks for every state it finds, so only the line's own columns are probed.
  void blockers(int y0, int y1, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, g.Width - 1);
    if (blockedArea == std::array<int, 4>{y0, y1, x0, x1}) return;
    blockedArea = {y0, y1, x0, x1};
    blocked.clear();
    for (const WidgetPtr& w : u.all) {
      if (w->GetName() == u.statusName) continue;
      const clickBlocker* cb = w->asClickBlocker();
      if (!cb) continue;
      std::vector<bool> cols(std::max(g.Width, 0), false);
      bool any = false;
      for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1 && !cols[x]; ++y) {
          if (cb->BlocksClickAt(Point{x + 0.5, y + 0.5})) cols[x] = any = true;
        }
      }
      if (any) blocked.emplace_back(w->GetName(), std::move(cols));
    }
  }

  const Game& g;
  std::unique_ptr<Game> owned;
  Game* s;
  layouts own;
  const layouts& u;
  std::array<int, 4> blockedArea{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  std::vector<std::pair<std::string, std::vector<bool>>> blocked;
};

// The findings of one language, one per text and box: its worst case and how many others.
class findings {
 public:
  void add(const std::string& lang, const std::string& id, const std::string& box, int lack,
           const std::string& why, const std::string& shown, const std::string& detail = "") {
    if (lack <= 0) return;
    const std::string key = lang + "\n" + id + "\n" + box;
    auto [it, fresh] = byKey.try_emplace(key);
    entry& e = it->second;
    if (fresh) order.push_back(key);
    ++e.cases;
    if (lack > e.lack) {
      e.lack = lack;
      e.finding = {lang.empty() ? id : id + " (" + lang + ")",
                   Sprintf("%s: %s, %d pixels lacking: %q", {box, why, lack, shown}) +
                       (detail.empty() ? "" : " (" + detail + ")")};
    }
  }

  std::vector<Finding> take() {
    std::vector<Finding> out;
    for (const std::string& k : order) {
      entry& e = byKey[k];
      if (e.cases > 1) e.finding.Problem += Sprintf("; %d cases in all", {e.cases});
      out.push_back(std::move(e.finding));
    }
    return out;
  }

 private:
  struct entry {
    int lack = 0;
    int cases = 0;
    Finding finding;
  };
  std::map<std::string, entry> byKey;
  std::vector<std::string> order;
};

std::string labelId(const std::string& scene, const Hotspot& h, bool exit) {
  return "scene/" + scene + (exit ? "/exit/" : "/hotspot/") + h.Name + "/label";
}

void checkLanguage(Game& g, fitter& f, const std::vector<GameText>& texts, const std::string& lang,
                   findings& out) {
  const langScope ls(lang);
  Game& s = f.scratch();
  std::string why;
  std::map<const Text*, std::string> idOf;
  for (const GameText& t : texts) idOf[t.Words] = t.Id;

  for (const GameText& t : texts) {
    const std::string str = (t.Engine ? g.Words(*t.Words) : *t.Words).String();
    const char* box = TextBoxName(t.Box);
    switch (t.Box) {
      case BoxSpeech:
        out.add(lang, t.Id, box, f.speech(t.Speaker, t.Scene, str, why), why, str);
        break;
      case BoxDialogLine:
        if (t.Speaker.empty() && t.Id.rfind("character/", 0) == 0) {
          out.add(lang, t.Id, box, f.speakerLabel(str, why), why, str);
        } else {
          out.add(lang, t.Id, box, f.dialogLine(str, why), why, str);
        }
        break;
      case BoxDialogChoice: {
        const std::string& idx = t.Id.substr(t.Id.rfind('/') + 1);
        out.add(lang, t.Id, box, f.choice(str, std::stoi(idx) - 1, why), why, str);
        break;
      }
      case BoxFlash:
        out.add(lang, t.Id, box, f.statusLine(str, why), why, str);
        break;
      case BoxEndCard:
        out.add(lang, t.Id, box, f.endCard(str, why), why, str);
        break;
      default:
        break;
    }
  }
  // Hover lines: every verb on every hotspot and exit, bare and with each item held, and every
  // verb on each item in the inventory.
  const std::vector<std::string> verbs = g.VerbManager->order;
  for (const std::string& item : g.ItemManager->order) s.Inventory.Add(item);
  // Each line as the phrases build it from what is under the pointer.
  auto hover = [&](const std::string& id, const Noun& over, const std::string& item) {
    s.Inventory.Select(item);
    s.SetHoverNoun(over);
    for (const std::string& v : verbs) {
      s.SetSelectedVerb(v);
      const std::string hint = s.HoverHint();
      out.add(lang, id, "hover line", f.statusLine(hint, why), why, hint,
              item.empty() ? "verb " + v : "verb " + v + ", holding " + item);
    }
  };
  for (const std::string& scene : g.SceneManager->order) {
    const Scene& sc = g.SceneManager->MustRef(scene);
    std::vector<std::pair<Hotspot, bool>> spots;
    for (const Hotspot& h : sc.Hotspots) spots.emplace_back(h, false);
    for (const Exit& e : sc.Exits) spots.emplace_back(e.hotspot(s), true);
    for (const auto& [h, exit] : spots) {
      const Noun over = hotspotNoun(h);
      const std::string id = labelId(scene, h, exit);
      hover(id, over, "");
      for (const std::string& item : g.ItemManager->order) hover(id, over, item);
    }
  }
  // A character one can point at shows its hotspot's label, else its name.
  for (const std::string& name : g.CharacterManager->order) {
    const Character& c = g.CharacterManager->MustRef(name);
    if (!c.Hotspot) continue;
    const bool own = !c.Hotspot->Label.Empty();
    const Noun over{own ? c.Hotspot->Label : c.DisplayName(),
                    c.Hotspot->Forms.empty() ? c.Forms : c.Hotspot->Forms};
    const std::string id =
        own ? "character/" + name + "/hotspot/label" : "character/" + name + "/label";
    hover(id, over, "");
    for (const std::string& item : g.ItemManager->order) hover(id, over, item);
  }
  // An item under the pointer in the inventory, bare and with each other item held.
  for (const std::string& item : g.ItemManager->order) {
    const std::string id = "item/" + item + "/description";
    s.Inventory.Select("");
    s.SetHoverItem(item);
    for (const std::string& v : verbs) {
      s.SetSelectedVerb(v);
      const std::string hint = s.HoverHint();
      out.add(lang, id, "hover line", f.statusLine(hint, why), why, hint, "verb " + v);
    }
    for (const std::string& held : g.ItemManager->order) {
      if (held == item) continue;
      s.Inventory.Select(held);
      s.SetHoverItem(item);
      const std::string hint = s.HoverHint();
      out.add(lang, id, "hover line", f.statusLine(hint, why), why, hint, "holding " + held);
    }
  }
  s.Inventory.Select("");

  // The top bar's left text in every scene, and the character panels' rows.
  if (f.ui().top) {
    for (const std::string& scene : g.SceneManager->order) {
      s.rt().scene.current = scene;
      const std::string left = f.ui().top->leftText(s);
      const std::string id = f.ui().top->LeftText.Empty()
                                 ? "scene/" + scene + "/title"
                                 : "widget/" + f.ui().topName + "/LeftText";
      out.add(lang, id, "top bar", f.topBar(left, why), why, left);
    }
    s.rt().scene.current.clear();
  }
  for (const auto& [name, p] : f.ui().panels) {
    for (const auto& [row, str] : f.panelRows(*p, nullptr)) {
      out.add(lang, "widget/" + name + "/row/" + std::to_string(row + 1), "character panel",
              f.panelRow(*p, row, str, why), why, str);
    }
  }
}

// The translations of a text as they were, to put back after measuring.
std::vector<std::pair<Text*, std::vector<Translation>>> keep(const std::vector<GameText>& texts) {
  std::vector<std::pair<Text*, std::vector<Translation>>> out;
  for (const GameText& t : texts) {
    if (t.Engine) continue;  // never changed: the game's versions are its EngineWords
    Text* w = const_cast<Text*>(t.Words);
    out.emplace_back(w, w->T);
  }
  return out;
}

Finding problemFinding(const std::string& line) {
  const size_t at = line.find(": ");
  if (at == std::string::npos) return {line, ""};
  return {line.substr(0, at), line.substr(at + 2)};
}

}  // namespace

std::vector<Finding> CheckTextFit(Game& g, const std::vector<std::string>& langsAsked) {
  std::vector<GameText> texts = GameTexts(g);
  std::vector<std::string> langs = langsAsked.empty() ? GameLanguages(g, texts) : langsAsked;
  // Asked for by running the game in it (GAME --lang xx-pseudo --check).
  if (langsAsked.empty() && Lang == PseudoLanguage) langs.push_back(Lang);
  const auto saved = keep(texts);
  const TextOverrides savedEngine = g.EngineWords;
  std::vector<Finding> out;
  for (const std::string& p : ApplyTranslations(g, langs)) out.push_back(problemFinding(p));
  fitter f(g);
  findings found;
  for (const std::string& lang : langs) checkLanguage(g, f, texts, lang, found);
  for (const auto& [t, tr] : saved) t->T = tr;
  g.EngineWords = savedEngine;
  for (Finding& fd : found.take()) out.push_back(std::move(fd));
  return out;
}

namespace {

std::vector<Finding> shownTexts(Game& g, fitter& f) {
  findings found;
  std::string why;
  Runtime& rt = g.rt();
  if (const SpeechBubble* sb = f.ui().speech) {
    // The line showing now, and the lines spoken before, each in a bubble over its speaker
    // where the speaker stands now.
    const speechState shown = rt.hud.speech;
    std::vector<std::pair<std::string, std::string>> lines;
    if (shown.Active) lines.emplace_back(shown.Speaker, shown.Text);
    for (const LogMessage& m : rt.log.lines) {
      if (m.Kind == LogResponse && VoiceOf(g, m.Speaker) == VoiceBubble) {
        lines.emplace_back(m.Speaker, m.Text);
      }
    }
    for (const auto& [speaker, text] : lines) {
      rt.hud.speech = {true, speaker, text};
      const SpeechBubble::layout l = sb->place(g);
      const std::string id = "a line of " + (speaker.empty() ? std::string("nobody's") : speaker);
      found.add(Lang, id, "speech bubble", int(l.box.W) - (g.Width - 4), "wider than the screen",
                text);
      found.add(Lang, id, "speech bubble", int(l.box.Y + l.box.H) - (g.Height - 2),
                "taller than the screen", text);
    }
    rt.hud.speech = shown;
  }
  if (!rt.hud.flash.empty()) {
    found.add(Lang, "flash", "status line", f.statusLine(rt.hud.flash, why), why, rt.hud.flash);
  }
  if (!rt.hud.endCard.empty()) {
    found.add(Lang, "end card", "end card", f.endCard(rt.hud.endCard, why), why, rt.hud.endCard);
  }
  if (f.ui().top && !rt.scene.current.empty()) {
    const TopBar& top = *f.ui().top;
    const std::string left = top.leftText(g);
    // The variables as they stand, not the widest guess.
    const band l = lineBand(4, -1, left);
    auto apart = [&](const std::string& field, const std::string& text, int x) {
      const band b = lineBand(x, -1, text);
      found.add(Lang, "widget/" + f.ui().topName + "/" + field, "top bar",
                b.x0 > l.x1 ? 0 : l.x1 + 2 - b.x0, "the left text runs into it",
                left + " | " + text);
    };
    if (!top.ScoreVar.empty()) {
      const std::string sc = top.scoreText(g);
      apart("score", sc, (g.Width - TextWidth(sc)) / 2);
    }
    if (!top.TimeVar.empty()) {
      const std::string tm = varText(g.State.Var(top.TimeVar));
      apart("time", tm, g.Width - TextWidth(tm) - 4);
    }
  }
  for (const auto& [name, p] : f.ui().panels) {
    if (p->Character.empty() || !g.CharacterInScene(p->Character)) continue;
    for (const auto& [row, str] : f.panelRows(*p, &g.State)) {
      found.add(Lang, "widget/" + name + "/row/" + std::to_string(row + 1), "character panel",
                f.panelRow(*p, row, str, why), why, str);
    }
  }
  if (dialogActive(g) && f.ui().dialog) {
    const runtimeDialog& d = *rt.dialogs.open;
    const std::vector<int> offered = offeredChoices(g, d.Node);
    for (size_t i = 0; i < offered.size(); ++i) {
      const std::string str = d.Node.Choices[offered[i]].Text.String();
      found.add(Lang, "dialog choice", "dialog choice", f.choice(str, int(i), why), why, str);
    }
  }
  return found.take();
}

}  // namespace

std::vector<Finding> CheckShownTexts(Game& g) {
  fitter f(g);
  return shownTexts(g, f);
}

struct ShownTextsChecker::kept {
  std::shared_ptr<const Manager<Widget>> widgets;  // held, so no other takes its address
  uint64_t generation = 0;
  size_t count = 0;
  layouts u;
};

ShownTextsChecker::ShownTextsChecker() = default;
ShownTextsChecker::~ShownTextsChecker() = default;

std::vector<Finding> ShownTextsChecker::Check(Game& g) {
  const Manager<Widget>& m = *g.WidgetManager;
  if (!k || k->widgets != g.WidgetManager || k->generation != m.Generation() ||
      k->count != m.order.size()) {
    k = std::make_unique<kept>(kept{.widgets = g.WidgetManager,
                                    .generation = m.Generation(),
                                    .count = m.order.size(),
                                    .u = findLayouts(m)});
  }
  fitter f(g, k->u);
  return shownTexts(g, f);
}

std::vector<int> BoxWidthChars(Game& g, const std::vector<GameText>& texts) {
  fitter f(g);
  const layouts& u = f.ui();
  std::vector<int> out;
  for (const GameText& t : texts) {
    int px = 0;
    switch (t.Box) {
      case BoxSpeech:
        if (u.speech) px = u.speech->MaxWidth <= 0 ? 200 : u.speech->MaxWidth;
        break;
      case BoxDialogLine:
        if (u.dialog) px = int(u.dialog->box(f.scratch()).W) - 2 * u.dialog->padding();
        break;
      case BoxDialogChoice:
        if (u.dialog) px = int(u.dialog->box(f.scratch()).W) - 2 * u.dialog->padding() - 4;
        break;
      case BoxHover:
      case BoxFlash:
        if (u.status) px = (u.status->ScreenWidth == 0 ? g.Width : u.status->ScreenWidth) - 4;
        break;
      case BoxEndCard:
        px = g.Width - 4;
        break;
      case BoxTopBar:
        px = g.Width / 2 - 8;
        break;
      case BoxPanel:
        if (!u.panels.empty()) px = int(u.panels.front().second->Bounds.W) - 30;
        break;
      case BoxOther:
        break;
    }
    out.push_back(std::max(px, 0) / GlyphW);
  }
  return out;
}

}  // namespace tolvane
