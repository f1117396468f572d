#include "engine/widget/verb_radial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/i18n/font.h"
#include "engine/widget/pointing.h"

namespace tolvane {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr Color kBackdrop{0x00, 0x00, 0x00, 0xaa};
}  // namespace

void RadialVerbs::Describe(WidgetVisitor& v) const {
  v.Input(InputVerbs);
  // In name order, so every run tells the same.
  std::vector<std::string> verbs;
  for (const auto& [verb, t] : Labels) verbs.push_back(verb);
  std::sort(verbs.begin(), verbs.end());
  for (const std::string& verb : verbs) v.Words("Labels " + verb, Labels.at(verb));
}

bool RadialVerbs::triggerPressed(const Game& g) const {
  return rightTrigger() ? g.Input.RightClicked() : g.Input.LeftClicked();
}

void RadialVerbs::consumeTrigger(Game& g) const {
  if (rightTrigger()) {
    g.Input.ConsumeRight();
  } else {
    g.Input.ConsumeLeft();
  }
}

void RadialVerbs::close() {
  visible = false;
  keyed = -1;
  pendingScene.clear();
  pendingIndex = -1;
  pendingCarrier.clear();
}

const Hotspot* RadialVerbs::pendingHotspot(Game& g) const {
  if (pendingScene.empty() || pendingScene != g.CurrentScene()) return nullptr;
  if (!pendingCarrier.empty()) {
    // Pointable only while its character is still in the scene.
    for (const Hotspot* h : HotspotsInHitOrder(g)) {
      if (h->Name == pendingName && CarrierOf(g, *h) == pendingCarrier) return h;
    }
    return nullptr;
  }
  const std::vector<Hotspot>& list = g.SceneHotspots(pendingScene);
  if (pendingIndex < 0) return nullptr;
  if (pendingIndex >= static_cast<int>(list.size())) return nullptr;
  const Hotspot& h = list[pendingIndex];
  // While the ring was open the hotspot may have gone (its prop hidden, the scene replaced).
  if (h.Name != pendingName || !HotspotActive(g, h)) return nullptr;
  return &h;
}

void RadialVerbs::pick(Game& g, int idx) {
  const std::string verb = g.VerbManager->order[idx];
  g.SetSelectedVerb(verb);
  if (const Hotspot* h = pendingHotspot(g)) g.InvokeVerb(h, verb);
}

void RadialVerbs::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  if (Radius <= 0) Radius = 40;

  if (AlwaysVisible) {
    visible = true;
    center = Center;
    if (g.Input.LeftClicked()) {
      const int idx = hitTest(g, g.Input.Point());
      if (idx >= 0) {
        g.Input.ConsumeLeft();
        g.SetSelectedVerb(g.VerbManager->order[idx]);
      }
    }
    return;
  }

  if (visible) {
    if (rightTrigger() && g.Input.RightClicked()) {
      g.Input.ConsumeRight();
      close();
      return;
    }
    stepWithKeys(g);
    if (g.Input.Lifted()) {
      g.Input.ConsumeLift();
    } else if (g.Input.LeftClicked()) {
      g.Input.ConsumeLeft();
    } else {
      return;
    }
    const int idx = hitTest(g, g.Input.Point());
    if (idx >= 0) pick(g, idx);
    close();
    return;
  }

  if (!triggerPressed(g)) return;
  const Point p = g.Input.Point();
  const Hotspot* pending = nullptr;
  if (HotspotOnly) {
    pending = g.HotspotAt(p);
    // Off every hotspot the press belongs to the scene.
    if (!pending) return;
  }
  if (blockedAt(ctx, p)) return;
  consumeTrigger(g);
  center = placedAt(g, p);
  visible = true;
  if (pending) {
    pendingScene = g.CurrentScene();
    pendingName = pending->Name;
    pendingCarrier = CarrierOf(g, *pending);
    if (pendingCarrier.empty()) {
      const std::vector<Hotspot>& list = g.SceneHotspots(g.CurrentScene());
      for (size_t i = 0; i < list.size(); ++i) {
        if (&list[i] == pending) pendingIndex = static_cast<int>(i);
      }
    }
  }
}

void RadialVerbs::stepWithKeys(Game& g) {
  const int n = g.VerbManager->Len();
  if (n == 0) return;
  int dir = 0;
  if (g.Input.ClaimKey(Key::Right) || g.Input.ClaimKey(Key::Down)) dir = 1;
  if (g.Input.ClaimKey(Key::Left) || g.Input.ClaimKey(Key::Up)) dir = -1;
  if (dir == 0) return;
  // From the verb the keys picked last, not the one under the pointer: where the ring opened
  // may lie on any of them.
  const int next = keyed < 0 ? (dir > 0 ? 0 : n - 1) : ((keyed + dir) % n + n) % n;
  keyed = next;
  const labelSpot l = labelAt(g, next, center);
  g.Input.PointAt(static_cast<int>(std::lround(l.hx)), static_cast<int>(std::lround(l.hy)));
}

RadialVerbs::labelSpot RadialVerbs::labelAt(const Game& g, int i, Point c) const {
  const int n = g.VerbManager->Len();
  const double r = radius();
  const double a = (i + 0.5) * kTwoPi / n;
  const double lx = c.X + std::cos(a) * 0.62 * r;
  const double ly = c.Y + std::sin(a) * 0.62 * r;
  const int tw = TextWidth(labelFor(g, g.VerbManager->order[i]));
  const int tx = static_cast<int>(lx) - tw / 2, ty = static_cast<int>(ly) - 7;
  // The halo is centred on the painted glyphs: rows 1 to 13 of the cell, and every glyph's last
  // column empty.
  return labelSpot{tx, ty, tw, tx + tw / 2.0 - 0.5, ty + 7.5};
}

Point RadialVerbs::placedAt(const Game& g, Point p) const {
  const int n = g.VerbManager->Len();
  const double r = radius(), halo = 0.28 * r;
  // How far from the centre the backdrop, each label's text cell and its halo can reach, for
  // any fraction of the centre's position (a cell moves by whole pixels, labelAt).
  double left = r, right = r, up = r, down = r;
  for (int i = 0; i < n; ++i) {
    const double a = (i + 0.5) * kTwoPi / n;
    const double ox = std::cos(a) * 0.62 * r, oy = std::sin(a) * 0.62 * r;
    const int tw = TextWidth(labelFor(g, g.VerbManager->order[i]));
    // The cell starts half its width (rounded down) left of the anchor, and the halo's centre
    // is half a pixel right of that for an odd width.
    const int half = tw / 2;
    const double odd = tw % 2 == 0 ? 0 : 0.5;
    left = std::max({left, -ox + 1 + half, -ox - odd + 1.5 + halo});
    // A glyph may paint one column into the next cell: the label's last reaches one further.
    right = std::max({right, ox + (tw - half) + 1, ox + odd - 0.5 + halo});
    up = std::max({up, -oy + 8, -oy + 0.5 + halo});
    down = std::max({down, oy + 7, oy + 0.5 + halo});
  }
  // Pulled inward just far enough; a ring larger than the screen is centred on it.
  auto inward = [](double v, double lo, double hi) {
    if (lo > hi) return (lo + hi) / 2;
    return std::clamp(v, lo, hi);
  };
  return Point{inward(p.X, left, g.Width - right), inward(p.Y, up, g.Height - down)};
}

int RadialVerbs::hitTest(const Game& g, Point p) const {
  const int n = g.VerbManager->Len();
  if (n == 0) return -1;
  const double r = radius();
  const double dx = p.X - center.X, dy = p.Y - center.Y;
  const double dist = std::hypot(dx, dy);
  if (dist < 0.25 * r || dist > 1.4 * r) return -1;
  double a = std::atan2(dy, dx);
  if (a < 0) a += kTwoPi;
  int idx = static_cast<int>(a / (kTwoPi / n));
  if (idx >= n) idx = n - 1;
  return idx;
}

bool RadialVerbs::blockedAt(UICtx& ctx, Point p) const {
  return ClickBlockedAt(*ctx.Game, p, Name);
}

std::string RadialVerbs::labelFor(const Game& g, const std::string& verbName) const {
  if (auto it = Labels.find(verbName); it != Labels.end()) return it->second.String();
  if (const Verb* v = g.VerbManager->Find(verbName)) return v->Label.String();
  return verbName;
}

bool RadialVerbs::BlocksClickAt(Point p) const {
  if (!visible && !AlwaysVisible) return false;
  const Point c = AlwaysVisible ? Center : center;
  const double dx = p.X - c.X, dy = p.Y - c.Y;
  const double reach = 1.4 * radius();
  return dx * dx + dy * dy <= reach * reach;
}

void RadialVerbs::Draw(Image& dst, UICtx& ctx) {
  if (!visible) return;
  Game& g = *ctx.Game;
  const tolvane::Theme th = g.Theme();
  const int n = g.VerbManager->Len();
  if (n == 0) return;
  const double r = radius();
  const double cx = center.X, cy = center.Y;
  // The same backdrop wherever the menu stays open: drawn once, then copied.
  g.rt().draw.figures.Circle(dst, cx, cy, r, kBackdrop);

  const int hover = hitTest(g, g.Input.Point());
  const std::string& selected = g.SelectedVerb();
  for (int i = 0; i < n; ++i) {
    const std::string& name = g.VerbManager->order[i];
    const labelSpot l = labelAt(g, i, center);
    if (name == selected) {
      fillDiscIf(dst, l.hx, l.hy, 0.28 * r, th.VerbButtonSelectedBG);
    } else if (i == hover) {
      fillDiscIf(dst, l.hx, l.hy, 0.28 * r, th.VerbButtonBG);
    }
    g.DrawText(dst, labelFor(g, name), l.tx, l.ty, th.VerbButtonText);
  }
  fillDiscIf(dst, cx, cy, 2.5, th.CursorColor);
}

}  // namespace tolvane
