/*
 * Animates and draws the current scene's props and decides whether a hotspot tied to one is
 * active. tickProps advances a clip state per prop name, and drawProp reads that state to pick the
 * part of the picture to show. Conditions are evaluated anew for ticking, drawing and hit testing,
 * so a prop's visibility is not stored anywhere. drawScenePropsAndCharacters merges props that
 * have a baseline with the characters by y, so they can cover each other.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/character/draw.h"
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/scene/prop.h"
#include "engine/script/context.h"

namespace tolvane {

namespace {

const Scene* currentSceneDef(const Game& g) {
  if (g.rt().scene.current.empty() || !g.SceneManager) return nullptr;
  return g.SceneManager->Find(g.rt().scene.current);
}

bool shownWith(Ctx& ctx, const Prop& p) {
  return !p.When || p.When->Eval(ctx);
}

// The frame's rectangle clipped to the picture, or none.
std::optional<IntRect> frameRect(const Prop& p, const propClipState* st, const Image& img) {
  if (!p.Clip || p.Clip->Frames.empty()) return std::nullopt;
  const int n = static_cast<int>(p.Clip->Frames.size());
  // Without a state the first frame is shown; the clamp keeps a stored index valid for the clip's
  // present length.
  const Rectangle& r = p.Clip->Frames[st ? std::clamp(st->frame, 0, n - 1) : 0];
  const IntRect f = FramePixels(r);
  const int x0 = std::max(f.X0, 0), y0 = std::max(f.Y0, 0);
  const int x1 = std::min(f.X1, img.Width()), y1 = std::min(f.Y1, img.Height());
  // A frame from x 90 to 120 on a picture 100 wide is cut to 90 to 100. One wholly outside leaves
  // nothing, and the caller then draws the full picture.
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return IntRect{x0, y0, x1, y1};
}

}  // namespace

const Prop* FindProp(const Game& g, const std::string& name) {
  const Scene* s = currentSceneDef(g);
  if (!s) return nullptr;
  for (const Prop& p : s->Props) {
    if (p.Name == name) return &p;
  }
  return nullptr;
}

bool PropShown(Game& g, const Prop& p) {
  if (!p.When) return true;
  Ctx ctx = makeCtx(g);
  return p.When->Eval(ctx);
}

bool HotspotActive(Game& g, const Hotspot& h) {
  if (h.Prop.empty()) return true;
  const Prop* p = FindProp(g, h.Prop);
  // A hotspot naming a prop the current scene lacks is inactive.
  return p && PropShown(g, *p);
}

void tickProps(Game& g, double dt) {
  propsRuntime& rt = g.rt().scene.props;
  // States are keyed by prop name alone, so they must go when the scene changes, or a prop of the
  // same name would continue the old clip.
  if (rt.scene != g.rt().scene.current) {
    rt.clips.clear();
    rt.scene = g.rt().scene.current;
  }
  const Scene* s = currentSceneDef(g);
  if (!s || s->Props.empty()) return;
  // Copied: a condition may look at anything, the scene registry included.
  const std::vector<Prop> props = s->Props;
  Ctx ctx = makeCtx(g);
  for (const Prop& p : props) {
    if (!p.Clip) continue;
    if (!shownWith(ctx, p)) {
      // Forgetting the state makes the clip start at its first frame when the prop is shown again.
      rt.clips.erase(p.Name);
      continue;
    }
    propClipState& st = rt.clips[p.Name];
    const AnimationClip& clip = *p.Clip;
    const int n = static_cast<int>(clip.Frames.size());
    if (n == 0 || !(clip.FrameTime > 0)) continue;
    st.elapsed += dt;
    // With a frame time of 0.1 and 0.35 elapsed, this gives 3 steps and leaves 0.05 for later
    // ticks.
    const double steps = std::floor(st.elapsed / clip.FrameTime);
    if (!(steps >= 1)) continue;
    // Whole frames at once, so a frame time far below the step costs no more than any other.
    st.elapsed = std::max(0.0, st.elapsed - steps * clip.FrameTime);
    if (clip.Loop) {
      // From frame 2 of 4, 3 steps lead to (2 + 3) % 4 = 1. The remainder is taken before the
      // cast, so a huge step count cannot overflow.
      st.frame = static_cast<int>((st.frame + static_cast<long long>(std::fmod(steps, n))) % n);
    } else {
      // A clip that does not loop stops on its last frame: from 2 of 4, 3 steps give 3, not 5.
      st.frame = static_cast<int>(std::min<double>(n - 1, st.frame + steps));
    }
  }
}

void drawProp(Image& dst, Game& g, const Prop& p) {
  const Image& img = g.rt().draw.loaded->image(*g.AssetManager, p.Picture);
  if (img.Empty()) return;
  // States left from another scene are ignored until the next tick clears them.
  auto it = g.rt().scene.props.scene == g.rt().scene.current ? g.rt().scene.props.clips.find(p.Name)
                                                             : g.rt().scene.props.clips.end();
  const propClipState* st = it == g.rt().scene.props.clips.end() ? nullptr : &it->second;
  if (auto fr = frameRect(p, st, img)) {
    // A size not above zero means the frame's own; a width of 100 for a frame 50 wide scales it by
    // 2.
    const double w = p.W > 0 ? p.W : fr->W(), h = p.H > 0 ? p.H : fr->H();
    g.rt().draw.pictures.Draw(dst, img.Sub(fr->X0, fr->Y0, fr->W(), fr->H()),
                              Geo{w / fr->W(), h / fr->H(), p.At.X, p.At.Y});
    return;
  }
  const double w = p.W > 0 ? p.W : img.Width(), h = p.H > 0 ? p.H : img.Height();
  g.rt().draw.pictures.Draw(dst, img, Geo{w / img.Width(), h / img.Height(), p.At.X, p.At.Y});
}

void drawScenePropsAndCharacters(Image& dst, Game& g) {
  const Scene* s = currentSceneDef(g);
  if (!s || s->Props.empty()) {
    drawSceneCharacters(dst, g);
    return;
  }
  // The entries below point into this copy, so it must outlive the drawing.
  const std::vector<Prop> props = s->Props;
  Ctx ctx = makeCtx(g);
  struct entry {
    double y;
    const Prop* prop;
    const runtimeChar* ch;
  };
  std::vector<entry> order;
  for (const Prop& p : props) {
    if (!shownWith(ctx, p)) continue;
    if (p.Baseline) {
      order.push_back({*p.Baseline, &p, nullptr});
    } else {
      // Drawn at once, so a prop without a baseline lies behind the characters and the props that
      // have one.
      drawProp(dst, g, p);
    }
  }
  for (const runtimeChar* c : sceneCharactersInDrawOrder(g))
    order.push_back({c->pos.Y, nullptr, c});
  // Stable, so a character standing exactly on a prop's baseline stays in front of it.
  for (size_t i = 1; i < order.size(); ++i) {
    for (size_t j = i; j > 0 && order[j - 1].y > order[j].y; --j) std::swap(order[j - 1], order[j]);
  }
  for (const entry& e : order) {
    if (e.prop) {
      drawProp(dst, g, *e.prop);
    } else {
      drawCharacter(dst, g, *e.ch);
    }
  }
}

}  // namespace tolvane
