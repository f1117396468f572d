/*
 * Draws the character panel: frame, portrait, then a column of text rows. The panel's own Portrait
 * asset is tried first, then the character's sprite, then a plain figure. Character, title and
 * variable values are read from the game on every Draw, so nothing is cached in the panel.
 */
#include "engine/widget/charpanel.h"

#include "engine/character/draw.h"
#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/util/format.h"
#include "engine/widget/topbar.h"

namespace tolvane {

namespace {
constexpr Color kPortraitBody{0xc8, 0xc8, 0xc8, 0xff};
// Rows sit 10 pixels apart: the glyphs fill only rows 1 to 13 of their 16-pixel cells.
constexpr int kRowStep = 10;
}  // namespace

namespace {

// A sprite already known missing is not fetched again.
const Image* loadedPicture(Game& g, const std::string& asset) {
  // A null result tells the caller to fall back to its next choice of picture.
  if (asset.empty() || g.rt().draw.loaded->isPlaceholder(asset)) return nullptr;
  const Image& pic = g.rt().draw.loaded->image(*g.AssetManager, asset);
  return pic.Empty() ? nullptr : &pic;
}

void drawScaled(Image& dst, const Image& pic, double x, double y, double w, double h) {
  // The scale is target size over picture size, so a 44-wide picture in a 22-wide box gets 0.5.
  // Pass only pictures that are not empty, because a zero size would divide by zero.
  dst.DrawImage(pic, Geo{w / pic.Width(), h / pic.Height(), x, y});
}

}  // namespace

void drawCharacterPortrait(Image& dst, Game& g, const std::string& name, double x, double y,
                           double w, double h) {
  const tolvane::Character* c = g.CharacterManager->Find(name);
  if (!c) return;
  if (const Image* pic = loadedPicture(g, c->Sprite)) {
    drawScaled(dst, *pic, x, y, w, h);
    return;
  }
  const Color body = c->SpeechColor.value_or(kPortraitBody);
  // The flag marks a character wider than it is tall.
  g.rt().draw.figures.Draw(dst, c->W > c->H && c->W > 0, x, y, w, h, body);
}

void CharacterPanel::Describe(WidgetVisitor& v) const {
  if (!Character.empty()) v.Name("Character", RefCharacter, Character);
  v.Words("Title", Title);
  for (size_t i = 0; i < Stats.size(); ++i) {
    v.Words("Stats " + std::to_string(i + 1) + " Label", Stats[i].Label);
  }
}

void CharacterPanel::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  if (Character.empty() || !g.CharacterInScene(Character)) return;
  const tolvane::Theme th = g.Theme();
  fillRectIf(dst, Bounds, th.CharacterPanelBG);
  strokeRectIf(dst, Bounds, th.CharacterPanelBorder);
  if (const Image* pic = loadedPicture(g, Portrait)) {
    drawScaled(dst, *pic, Bounds.X + 2, Bounds.Y + 2, 22, Bounds.H - 4);
  } else {
    drawCharacterPortrait(dst, g, Character, Bounds.X + 2, Bounds.Y + 2, 22, Bounds.H - 4);
  }

  // With Bounds.X = 100 the portrait spans 102 to 124 and the text starts at 128.
  const int tx = static_cast<int>(Bounds.X + 22 + 6);
  int ty = static_cast<int>(Bounds.Y) + 1;
  const std::string title = Title.String();
  if (!title.empty()) {
    g.DrawText(dst, title, tx, ty, th.CharacterPanelTitle);
    // With Bounds.Y = 10 the title is at 11, the name at 21 and the first stat at 31; without a
    // title the later rows move up by 10.
    ty = static_cast<int>(Bounds.Y) + 11;
  }
  // The type needs its namespace because the Character member hides it here. An unknown character
  // has no name row, and the stats take its place.
  if (const tolvane::Character* c = g.CharacterManager->Find(Character)) {
    g.DrawText(dst, c->DisplayName().String(), tx, ty, th.StatusText);
    ty += kRowStep;
  }
  for (const CharStat& s : Stats) {
    g.DrawText(dst, Sprintf("%s: %v", {s.Label.String(), valueForm(g.State.Var(s.VarKey))}), tx, ty,
               th.StatusText);
    ty += kRowStep;
  }
}

}  // namespace tolvane
