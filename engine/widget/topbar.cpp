/*
 * Draws the strip across the top of the screen from the game's state, asking for the scene and the
 * variables afresh on every Draw, so nothing here has to be told of a change. Draw fills the bar,
 * then places leftText at the left, scoreText in the middle and the time at the right. Variables
 * become text through varText, where unset means no text, or directly through valueForm.
 */
#include "engine/widget/topbar.h"

#include <algorithm>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/i18n/font.h"
#include "engine/util/format.h"

namespace tolvane {

const Text ScoreLabel{{"en", "Score"}, {"hu", "Pont"}};
namespace {
// Has to stay below ScoreLabel: objects in one file are initialised in the order they are defined,
// and this one is built from it.
const EngineTextEntry scoreEntry{"engine/topbar/score", ScoreLabel};
}  // namespace

std::string valueForm(const Value& v) {
  struct visitor {
    std::string operator()(std::monostate) const { return "<nil>"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(long long i) const { return std::to_string(i); }
    std::string operator()(double d) const { return shortestGeneral(d); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Text& t) const { return t.String(); }
    // Elements go back through valueForm, so lists and maps nest: 1, true and a string a give "[1
    // true a]", and an empty list "[]".
    std::string operator()(const ValueList& l) const {
      std::string out = "[";
      for (size_t i = 0; i < l.size(); ++i) {
        if (i) out += ' ';
        out += valueForm(l[i]);
      }
      return out + "]";
    }
    std::string operator()(const ValueMap& m) const {
      std::string out = "map[";
      bool first = true;
      for (const auto& [k, e] : m) {
        if (!first) out += ' ';
        first = false;
        out += k + ":" + valueForm(e);
      }
      return out + "]";
    }
  };
  return std::visit(visitor{}, static_cast<const Value::variant&>(v));
}

std::string varText(const Value& v) {
  // leftText relies on the empty result to leave out the note and its separator; valueForm would
  // give "<nil>".
  if (v.IsNil()) return "";
  return valueForm(v);
}

void TopBar::Describe(WidgetVisitor& v) const {
  v.Words("LeftText", LeftText);
  v.Words("ScoreLabel", ScoreLabel);
  // In key order, so every run tells the same.
  std::vector<std::string> keys;
  for (const auto& [k, t] : Notes) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  for (const std::string& k : keys) v.Words("Notes " + k, Notes.at(k));
}

std::string TopBar::leftText(const Game& g) const {
  std::string left = LeftText.String();
  if (left.empty() && !g.rt().scene.current.empty()) {
    const Scene& s = g.SceneManager->MustRef(g.rt().scene.current);
    left = s.Title.String();
    if (left.empty()) left = s.Name;
  }
  if (!NoteVar.empty()) {
    const std::string key = varText(g.State.Var(NoteVar));
    if (!key.empty()) {
      // A value without an entry in Notes is shown itself, so the variable can also hold the
      // note's own words.
      auto it = Notes.find(key);
      // The separator comes even after an empty left text.
      left += " \u2014 " + (it != Notes.end() ? it->second.String() : key);
    }
  }
  return left;
}

std::string TopBar::scoreText(const Game& g) const {
  // Inside the method the plain name means the bar's own member, so the engine's label needs the
  // namespace in front.
  const std::string label =
      (ScoreLabel.Empty() ? g.Words(tolvane::ScoreLabel) : ScoreLabel).String();
  const std::string v = valueForm(g.State.Var(ScoreVar));
  // A score of 3 reads "Score: 3" without a maximum and "Score: 3/10" with a ScoreMax of 10.
  if (ScoreMax < 1) return Sprintf("%s: %v", {label, v});
  return Sprintf("%s: %v/%d", {label, v, ScoreMax});
}

void TopBar::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  const tolvane::Theme th = g.Theme();
  fillRectIf(dst, Rectangle{0, 0, double(g.Width), double(height())}, th.TopBarBG);
  const std::string left = leftText(g);
  if (!left.empty()) g.DrawText(dst, left, 4, -1, th.TopBarText);
  if (!ScoreVar.empty()) {
    const std::string sc = scoreText(g);
    g.DrawText(dst, sc, (g.Width - TextWidth(sc)) / 2, -1, th.TopBarAccent);
  }
  if (!TimeVar.empty()) {
    const std::string tm = varText(g.State.Var(TimeVar));
    g.DrawText(dst, tm, g.Width - TextWidth(tm) - 4, -1, th.TopBarText);
  }
}

}  // namespace tolvane
