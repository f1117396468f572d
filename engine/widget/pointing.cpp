/*
 * Turns keys and a controller's stick into pointer moves and clicks by writing to the game's
 * Input. KeyPointer's Tick handles the stick first and the keys after it; Tab and a released stick
 * both choose from HotspotsInReadingOrder. That list keeps a hotspot when PointOnHotspot finds a
 * pixel for it, which asks HotspotAt about overlapping hotspots and ClickBlockedAt about widgets.
 * Both ways of jumping store the hotspot's name in current, and the next Tab goes on from there.
 */
#include "engine/widget/pointing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/dialog_box.h"
#include "engine/widget/verb_radial.h"

namespace tolvane {

namespace {

// A ring with AlwaysVisible does not count as open: its Tick takes no keys, so the arrows and the
// stick stay with the pointer.
bool ringOpen(const Game& g) {
  for (const auto& [name, w] : g.WidgetManager->items) {
    if (const auto* r = dynamic_cast<const RadialVerbs*>(w.get()); r && r->visible)
      return !r->AlwaysVisible;
  }
  return false;
}

}  // namespace

bool ClickBlockedAt(Game& g, Point p, const std::string& except) {
  Ctx actx = makeCtx(g);
  for (const std::string& name : g.WidgetManager->order) {
    if (name == except) continue;
    const WidgetPtr& w = g.WidgetManager->MustRef(name);
    if (!WidgetVisible(actx, *w)) continue;
    // These two cover their area even while they draw nothing.
    if (dynamic_cast<const DialogBox*>(w.get()) && !dialogActive(g)) continue;
    if (const auto* panel = dynamic_cast<const CharacterPanel*>(w.get());
        panel && (panel->Character.empty() || !g.CharacterInScene(panel->Character))) {
      continue;
    }
    const auto* blocker = w->asClickBlocker();
    if (blocker && blocker->BlocksClickAt(p)) return true;
  }
  return false;
}

std::optional<Point> PointOnHotspot(Game& g, const Hotspot& h) {
  if (!h.Area) return std::nullopt;
  const Rectangle b = h.Area->Bounds();
  // The bounds are widened to whole pixels and cut to the screen: X 10.5 with W 4 scans x from 10
  // to 14. Bounds wholly off the screen leave an empty loop and no point.
  const int x0 = std::max(0, static_cast<int>(std::floor(b.X)));
  const int y0 = std::max(0, static_cast<int>(std::floor(b.Y)));
  const int x1 = std::min(g.Width, static_cast<int>(std::ceil(b.X + b.W)));
  const int y1 = std::min(g.Height, static_cast<int>(std::ceil(b.Y + b.H)));
  const double cx = b.X + b.W / 2, cy = b.Y + b.H / 2;
  std::optional<Point> best;
  double bestD = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Point p{double(x), double(y)};
      const double d = (p.X - cx) * (p.X - cx) + (p.Y - cy) * (p.Y - cy);
      // The cheap distance test comes first, so the hotspot and widget searches run only for a
      // pixel that would beat the best so far. Among equally near pixels the first found stays,
      // the topmost and then the leftmost.
      if (best && d >= bestD) continue;
      const Hotspot* at = g.HotspotAt(p);
      if (!at || at->Name != h.Name) continue;
      if (ClickBlockedAt(g, p, "")) continue;
      best = p;
      bestD = d;
    }
  }
  return best;
}

std::vector<PointedHotspot> HotspotsInReadingOrder(Game& g) {
  std::vector<PointedHotspot> out;
  for (const Hotspot* h : HotspotsInHitOrder(g)) {
    if (auto p = PointOnHotspot(g, *h)) out.push_back({h, *p});
  }
  // Points at Y 5 and Y 18 share row 0 and are ordered by X, while Y 20 starts row 1. The stable
  // sort leaves equal points in hit order.
  auto row = [](const PointedHotspot& p) { return static_cast<int>(p.At.Y) / kReadingRow; };
  std::stable_sort(out.begin(), out.end(), [&](const PointedHotspot& a, const PointedHotspot& b) {
    if (row(a) != row(b)) return row(a) < row(b);
    return a.At.X < b.At.X;
  });
  return out;
}

void KeyPointer::cycle(Game& g, int dir) {
  const std::vector<PointedHotspot> list = HotspotsInReadingOrder(g);
  if (list.empty()) return;
  const int n = static_cast<int>(list.size());
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (list[i].Spot->Name == current) at = i;
  }
  // When current is not in the list, Tab starts at the first entry and Shift+Tab at the last.
  // Otherwise it wraps; adding n keeps the remainder from being negative: at 0 of 3, a step of -1
  // gives 2.
  const int next = at < 0 ? (dir > 0 ? 0 : n - 1) : ((at + dir) % n + n) % n;
  current = list[next].Spot->Name;
  g.Input.PointAt(static_cast<int>(list[next].At.X), static_cast<int>(list[next].At.Y));
}

void KeyPointer::stick(Game& g) {
  Input& in = g.Input;
  const double sx = in.padStickX, sy = in.padStickY;
  constexpr double kDeadZone = 0.25;
  if (std::hypot(sx, sy) > kDeadZone) {
    // A push starts from where the pointer is and then adds up in doubles. The pointer holds whole
    // pixels, so a tilt of 0.3 at speed 3, 0.9 pixels an update, would otherwise be cut off each
    // time and never move it right.
    if (!stickMoved) {
      stickX = in.mouseX;
      stickY = in.mouseY;
    }
    stickMoved = true;
    stickX = std::clamp(stickX + sx * StickSpeed, 0.0, double(g.Width - 1));
    stickY = std::clamp(stickY + sy * StickSpeed, 0.0, double(g.Height - 1));
    in.PointAt(static_cast<int>(stickX), static_cast<int>(stickY));
    return;
  }
  // Snapping happens once, on the first update after the stick comes back inside the dead zone;
  // without the flag a resting stick would keep pulling the pointer.
  if (!stickMoved) return;
  stickMoved = false;
  // On an open ring the stick points at a verb, not a hotspot.
  if (!g.OnWorldStage() || ringOpen(g)) return;
  const Point p = in.Point();
  const PointedHotspot* best = nullptr;
  double bestD = SnapReach;
  // Kept in a local because best points into it until the end of the method.
  const std::vector<PointedHotspot> list = HotspotsInReadingOrder(g);
  for (const PointedHotspot& h : list) {
    const double d = std::hypot(h.At.X - p.X, h.At.Y - p.Y);
    // Already on it: a hotspot under the pointer is where it stays.
    if (g.HotspotAt(p) == h.Spot) return;
    if (d <= bestD) {
      best = &h;
      bestD = d;
    }
  }
  if (!best) return;
  current = best->Spot->Name;
  in.PointAt(static_cast<int>(best->At.X), static_cast<int>(best->At.Y));
}

void KeyPointer::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  Input& in = g.Input;
  stick(g);
  // The end card and a stage other than the world (a title) have keys of their own.
  if (in.textFocus || View(g).Ended() || !g.OnWorldStage()) return;
  if (in.ClaimKey(Key::Enter) || in.ClaimKey(Key::KPEnter)) {
    in.leftPressed = true;
    in.leftConsumed = false;
  }
  if (in.ClaimKey(Key::Space)) {
    in.rightPressed = true;
    in.rightConsumed = false;
  }
  if (g.OnWorldStage() && in.ClaimKey(Key::Tab)) cycle(g, in.shift ? -1 : 1);
  const struct {
    Key key;
    int dx, dy;
  } steps[] = {{Key::Left, -1, 0}, {Key::Right, 1, 0}, {Key::Up, 0, -1}, {Key::Down, 0, 1}};
  // An open ring and a dialog's choices step through their own entries. Looking for the ring
  // costs a search of the widgets, so only when an arrow is pressed: this runs every update.
  if (std::none_of(std::begin(steps), std::end(steps),
                   [&](const auto& s) { return in.KeyPressed(s.key); })) {
    return;
  }
  // Leaves before any arrow is claimed, so the ring's stepWithKeys can still claim it.
  if (ringOpen(g) || dialogActive(g)) return;
  for (const auto& s : steps) {
    if (!in.ClaimKey(s.key)) continue;
    in.PointAt(std::clamp(in.mouseX + s.dx * Step, 0, g.Width - 1),
               std::clamp(in.mouseY + s.dy * Step, 0, g.Height - 1));
  }
}

}  // namespace tolvane
