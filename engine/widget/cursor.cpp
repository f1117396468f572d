/*
 * Draws the pointer at the input position: the selected item's sprite if it can be shown,
 * otherwise a crosshair in the theme's colour. An unknown item or a missing sprite also ends at
 * the crosshair.
 */
#include "engine/widget/cursor.h"

#include "engine/core/game.h"
#include "engine/core/runtime.h"

namespace tolvane {

void Cursor::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  const auto [x, y] = g.Input.Pos();
  const std::string& sel = g.Inventory.Selected();
  if (!sel.empty()) {
    if (const Item* it = g.ItemManager->Find(sel)) {
      const Image& pic = g.rt().draw.loaded->image(*g.AssetManager, it->Sprite);
      if (!pic.Empty() && !g.rt().draw.loaded->isPlaceholder(it->Sprite)) {
        // Scales the sprite to 16 x 16, centred on the pointer: at x = 100 it covers 92 to 108.
        dst.DrawImage(pic,
                      Geo{16.0 / pic.Width(), 16.0 / pic.Height(), double(x - 8), double(y - 8)});
        return;
      }
    }
  }
  const tolvane::Theme th = g.Theme();
  if (!th.CursorColor) return;
  dst.StrokeLine(x - 3, y, x + 4, y, 1, *th.CursorColor);
  dst.StrokeLine(x, y - 3, x, y + 4, 1, *th.CursorColor);
}

}  // namespace tolvane
