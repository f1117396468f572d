#include "demo/content/widget_title.h"

#include <algorithm>
#include <tuple>

#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/i18n/font.h"
#include "engine/widget/options.h"
#include "engine/widget/topbar.h"

namespace bogrevar {

using namespace tolvane;

namespace {

constexpr int kStep = 12;  // one line of text and its gap
constexpr int kPad = 6;

bool later(const LocalTime& a, const LocalTime& b) {
  // Compared in UTC: saves written across a change of time zone still order right.
  auto key = [](const LocalTime& t) {
    return std::tuple(t.Year, t.Month, t.Day,
                      t.Hour * 3600 + t.Minute * 60 + t.Second - t.OffsetSeconds, t.Nanosecond);
  };
  return key(a) > key(b);
}

// Lines above the rows: the heading and a gap, the stats and a gap.
int linesAbove(const TitleMenu& m) {
  int n = 0;
  if (!m.Heading.Empty()) n += 2;
  if (!m.Stats.empty()) n += int(m.Stats.size()) + 1;
  return n;
}

int topOf(const TitleMenu& m, const Game& g) {
  if (m.Top > 0) return m.Top;
  const int lines = linesAbove(m) + int(m.Rows.size());
  return (g.Height - lines * kStep) / 2;
}

}  // namespace

std::optional<int> TitleMenu::NewestSlot(const Game& g, int count) {
  std::optional<int> best;
  LocalTime bestAt;
  for (const SlotInfo& s : g.Slots(count)) {
    if (!s.Exists) continue;
    if (!best || later(s.SavedAt, bestAt)) {
      best = s.Slot;
      bestAt = s.SavedAt;
    }
  }
  return best;
}

bool TitleMenu::Usable(const Game& g, size_t i) const {
  switch (Rows[i].Choice) {
    case TitleMenuContinue:
      return continueSlot.has_value();
    case TitleMenuOptions:
      return g.rt().options.screen != nullptr;
    default:
      return true;
  }
}

std::vector<std::string> TitleMenu::StatTexts(const Game& g) const {
  std::vector<std::string> out;
  for (const TitleMenuStat& s : Stats) {
    out.push_back(Format(s.Line, {valueForm(g.State.Var(s.Var))}).String());
  }
  return out;
}

Rectangle TitleMenu::RowRect(const Game& g, size_t i) const {
  const std::string text = Rows[i].Label.String();
  const int w = TextWidth(text);
  const int y = topOf(*this, g) + (linesAbove(*this) + int(i)) * kStep;
  return Rectangle{double((g.Width - w) / 2 - 2), double(y - 2), double(w + 4), double(kStep)};
}

std::string TitleMenu::Reading(const Game& g) const {
  std::string text = g.rt().hud.endCard;
  std::replace(text.begin(), text.end(), '\n', ' ');
  auto add = [&](const std::string& s) {
    if (s.empty()) return;
    if (!text.empty()) text += ". ";
    text += s;
  };
  add(Heading.String());
  for (const std::string& s : StatTexts(g)) add(s);
  if (Row >= 0 && size_t(Row) < Rows.size()) add(Rows[size_t(Row)].Label.String());
  return text;
}

void TitleMenu::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  if (g.rt().options.open || Rows.empty()) return;
  const std::string on = g.rt().stage.current + (g.rt().hud.endCard.empty() ? "" : "|ended");
  if (on != seenOn) {
    // Saves may have come or gone since it was last shown.
    seenOn = on;
    continueSlot = NewestSlot(g, Slots);
    Row = -1;
    saidRow = -1;
  }
  const int n = int(Rows.size());
  auto usable = [&](int i) { return Usable(g, size_t(i)); };
  if (Row < 0 || Row >= n || !usable(Row)) {
    Row = 0;
    while (Row < n - 1 && !usable(Row)) ++Row;
  }
  auto move = [&](int dir) {
    for (int i = Row + dir; i >= 0 && i < n; i += dir) {
      if (usable(i)) {
        Row = i;
        return;
      }
    }
  };
  const auto [px, py] = g.Input.Pos();
  const Point p{double(px), double(py)};
  int under = -1;
  for (int i = 0; i < n; ++i) {
    if (RowRect(g, size_t(i)).Contains(p)) under = i;
  }
  // The pointer picks a row only when it moves, so the keys' choice stays while it rests.
  if (under >= 0 && usable(under) && lastPointer != p) Row = under;
  if (g.Input.ClaimKey(Key::Up)) move(-1);
  if (g.Input.ClaimKey(Key::Down)) move(1);
  if (!g.Input.textFocus && g.Input.ClaimKey(Key::Tab)) {
    // As over a scene: the pointer goes to the next row after the one it is on (a pad's
    // shoulder is Tab, and its A a click there); from nowhere, to the selected row.
    if (under >= 0) move(g.Input.shift ? -1 : 1);
    const Rectangle r = RowRect(g, size_t(Row));
    g.Input.PointAt(int(r.X + r.W / 2), int(r.Y + r.H / 2));
    under = Row;
  }
  lastPointer = g.Input.Point();
  if (saidRow < 0 || optionsSeen != g.rt().options.openings) {
    optionsSeen = g.rt().options.openings;
    AnnounceText(g, Reading(g));
  } else if (saidRow != Row) {
    AnnounceText(g, Rows[size_t(Row)].Label.String());
  }
  saidRow = Row;
  int pick = -1;
  for (int i = 0; i < n; ++i) {
    if (Rows[size_t(i)].Key != Key::Unknown && g.Input.ClaimKey(Rows[size_t(i)].Key)) pick = i;
  }
  if (g.Input.ClaimKey(Key::Enter) || g.Input.ClaimKey(Key::KPEnter)) pick = Row;
  if (g.Input.LeftClicked()) {
    g.Input.ConsumeLeft();
    if (under >= 0) pick = under;
  }
  if (g.Input.RightClicked()) g.Input.ConsumeRight();
  if (pick < 0 || !usable(pick)) return;
  switch (Rows[size_t(pick)].Choice) {
    case TitleMenuNew:
      g.GoToStage(WorldStage);
      g.Restart();
      break;
    case TitleMenuContinue:
      // Offered only for a slot whose save reads back, so the world stage has a world to show.
      g.LoadLater(*continueSlot);
      g.GoToStage(WorldStage);
      break;
    case TitleMenuOptions:
      OpenOptions(g);
      break;
    case TitleMenuQuit:
      g.Quit();
      break;
  }
}

void TitleMenu::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  // The options screen is drawn below the curtain, so the menu gives way to it.
  if (g.rt().options.open || Rows.empty()) return;
  const Theme th = g.Theme();
  std::vector<std::string> above;
  if (!Heading.Empty()) above = {Heading.String(), ""};
  if (!Stats.empty()) {
    for (std::string& s : StatTexts(g)) above.push_back(std::move(s));
    above.push_back("");
  }
  int w = 0;
  for (const std::string& s : above) w = std::max(w, TextWidth(s));
  for (const TitleMenuRow& r : Rows) w = std::max(w, TextWidth(r.Label.String()));
  const int top = topOf(*this, g);
  const int lines = int(above.size() + Rows.size());
  if (Backing) {
    const Rectangle panel{double((g.Width - w) / 2 - kPad), double(top - kPad),
                          double(w + 2 * kPad), double(lines * kStep + 2 * kPad - 2)};
    fillRectIf(dst, panel, th.DialogBG ? th.DialogBG : th.EndCardBG);
    strokeRectIf(dst, panel, th.DialogBorder);
  }
  for (size_t i = 0; i < above.size(); ++i) {
    const int y = top + int(i) * kStep;
    g.DrawText(dst, above[i], (g.Width - TextWidth(above[i])) / 2, y,
               i == 0 && !Heading.Empty() ? th.EndCardText : th.StatusText);
  }
  for (size_t i = 0; i < Rows.size(); ++i) {
    const Rectangle r = RowRect(g, i);
    const bool usable = Usable(g, i);
    if (usable && int(i) == Row) fillRectIf(dst, r, th.DialogChoiceHover);
    std::optional<Color> c = usable ? th.StatusText : th.ChatLogSystem;
    if (usable && int(i) == Row) c = th.EndCardText;
    g.DrawText(dst, Rows[i].Label.String(), int(r.X) + 2, int(r.Y) + 2, c);
  }
}

void TitleMenu::Describe(WidgetVisitor& v) const {
  v.Input(InputOwn);
  v.Holds("When", When);
  v.Words("Heading", Heading);
  for (size_t i = 0; i < Stats.size(); ++i) {
    v.Words("Stats " + std::to_string(i + 1), Stats[i].Line);
  }
  for (size_t i = 0; i < Rows.size(); ++i) {
    v.Words("Rows " + std::to_string(i + 1), Rows[i].Label);
  }
}

}  // namespace bogrevar
