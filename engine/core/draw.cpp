/*
 * Draws the characters of the current scene from back to front, so that one standing lower on the
 * screen covers one standing higher. Each is fitted to a box around its position and painted from
 * its current animation frame, failing that from the whole sprite, and failing that as a figure in
 * its speech colour.
 */
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"

namespace tolvane {

// The position is the middle of the bottom edge, so depth scaling shrinks a character towards its
// feet. At the default 24 x 56, standing at (100, 150) with a depth scale of 0.5, the box is 12 x
// 28 with its corner at (94, 122).
Rectangle characterBox(const Game& g, const runtimeChar& c) {
  double w = c.def.W == 0 ? 24 : c.def.W;
  double h = c.def.H == 0 ? 56 : c.def.H;
  if (!g.rt().scene.current.empty()) {
    const Scene& sc = g.SceneManager->MustRef(g.rt().scene.current);
    if (sc.Depth) {
      const double s = sc.Depth->At(c.pos.Y);
      w *= s;
      h *= s;
    }
  }
  return Rectangle{c.pos.X - w / 2, c.pos.Y - h, w, h};
}

void drawCharacter(Image& dst, Game& g, const runtimeChar& c) {
  const Rectangle box = characterBox(g, c);
  const double w = box.W, h = box.H, x = box.X, y = box.Y;

  // Asked before fetching: a missing sprite shows the loader's placeholder on its first draw
  // and the figure from then on.
  if (!c.def.Sprite.empty() && !g.rt().draw.loaded->isPlaceholder(c.def.Sprite)) {
    const Image& img = g.rt().draw.loaded->image(*g.AssetManager, c.def.Sprite);
    IntRect fr;
    if (c.currentFrameRect(fr)) {
      // A frame reaching past the picture is cut to it, and the rest is stretched over the full
      // box. One wholly outside leaves no area and falls through to the whole sprite.
      const int x0 = std::max(fr.X0, 0), y0 = std::max(fr.Y0, 0);
      const int x1 = std::min(fr.X1, img.Width()), y1 = std::min(fr.Y1, img.Height());
      if (x1 > x0 && y1 > y0) {
        const int iw = x1 - x0, ih = y1 - y0;
        const Image frame = img.Sub(x0, y0, iw, ih);
        g.rt().draw.pictures.Draw(dst, c.clipMirrored ? g.rt().draw.mirrors.Mirrored(frame) : frame,
                                  Geo{w / iw, h / ih, x, y});
        return;
      }
    }
    if (!img.Empty()) {
      g.rt().draw.pictures.Draw(dst, img, Geo{w / img.Width(), h / img.Height(), x, y});
      return;
    }
  }

  g.rt().draw.figures.Draw(dst, w > h, x, y, w, h, c.def.SpeechColor.value_or(kDefaultBody));
}

// The pointers lead into the cast, so they must be used before a character is removed from it.
std::vector<const runtimeChar*> sceneCharactersInDrawOrder(const Game& g) {
  std::vector<const runtimeChar*> out;
  for (const auto& [name, c] : g.rt().cast.chars) {
    if (g.CharacterInScene(name)) out.push_back(&c);
  }
  // Written out rather than std::stable_sort: it stays well defined for any Y, NaN included.
  for (size_t i = 1; i < out.size(); ++i) {
    // Strictly greater, so characters at the same Y keep the order they were collected in.
    for (size_t j = i; j > 0 && out[j - 1]->pos.Y > out[j]->pos.Y; --j) {
      std::swap(out[j - 1], out[j]);
    }
  }
  return out;
}

void drawSceneCharacters(Image& dst, Game& g) {
  for (const runtimeChar* c : sceneCharactersInDrawOrder(g)) drawCharacter(dst, g, *c);
}

}  // namespace tolvane
