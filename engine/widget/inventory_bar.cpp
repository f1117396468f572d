/*
 * Lays the first Slots items of the inventory out as a grid and turns clicks on them into
 * combining, looking or selecting. Tick, Draw and BlocksClickAt all take their geometry from
 * slotRect, so what is drawn and what is hit stay together. A slot's index is also the item's
 * index in the inventory list.
 */
#include "engine/widget/inventory_bar.h"

#include <algorithm>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"

namespace tolvane {

// Slots fill row by row. With Cols 4, SlotSize 16 and Gap 2, index 6 is column 2 of row 1, so it
// starts 36 right of and 18 below Origin.
Rectangle InventoryBar::slotRect(int idx) const {
  // A bar without slots has no columns either; one column keeps the arithmetic defined.
  const int cols = std::max(1, Cols < 1 ? Slots : Cols);
  const int step = SlotSize + Gap;
  const int col = idx % cols, row = idx / cols;
  return Rectangle{Origin.X + col * step, Origin.Y + row * step, double(SlotSize),
                   double(SlotSize)};
}

int InventoryBar::slotAt(Point p, int n) const {
  for (int i = 0; i < n; ++i) {
    if (slotRect(i).Contains(p)) return i;
  }
  return -1;
}

void InventoryBar::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  const Point p = g.Input.Point();
  const std::vector<std::string>& items = g.Inventory.items;
  const int n = std::min(static_cast<int>(items.size()), Slots);
  // The key is claimed last, so it stays free when there is no item to point at or text is being
  // typed. Off the items slotAt gives -1, and -1 + 1 leads to the first.
  if (n > 0 && !g.Input.textFocus && g.Input.ClaimKey(Key::I)) {
    // The next item after the one pointed at, round to the first.
    const int next = (slotAt(p, n) + 1) % n;
    const Rectangle r = slotRect(next);
    g.Input.PointAt(static_cast<int>(r.X + r.W / 2), static_cast<int>(r.Y + r.H / 2));
  }
  // The pointer is asked for again because the key above may have moved it.
  const int hit = slotAt(g.Input.Point(), n);
  if (hit >= 0) g.SetHoverItem(items[hit]);
  if (!g.Input.LeftClicked() || hit < 0) return;

  g.Input.ConsumeLeft();
  // A copy, so the name does not hang on the live list behind items.
  const std::string name = items[hit];
  // Combining goes before looking and selecting, but needs a different item in hand.
  if (const std::string held = g.Inventory.Selected();
      !held.empty() && held != name && g.ItemsCombine()) {
    g.CombineItems(held, name);
    return;
  }
  // An item with neither an action nor a description falls through to being selected.
  if (g.SelectedVerb() == "look") {
    if (const Item* it = g.ItemManager->Find(name); it && it->OnLook) {
      queueAction(g, it->OnLook, "inv-look");
      return;
    } else if (it && !it->Description.Empty()) {
      queueAction(g, Say(g.Player, it->Description), "inv-look");
      return;
    }
  }
  // Selecting the empty name is how a second click puts the item down.
  g.Inventory.Select(g.Inventory.Selected() == name ? std::string() : name);
}

void InventoryBar::Draw(Image& dst, UICtx& ctx) {
  if (Slots < 1) return;
  Game& g = *ctx.Game;
  const tolvane::Theme th = g.Theme();
  const std::vector<std::string>& items = g.Inventory.items;
  if (PanelBG) {
    const Rectangle first = slotRect(0), last = slotRect(Slots - 1);
    fillRectIf(dst,
               Rectangle{first.X - 2, first.Y - 2, last.X + last.W - first.X + 4,
                         last.Y + last.H - first.Y + 4},
               th.PanelBG);
  }
  for (int i = 0; i < Slots; ++i) {
    const Rectangle r = slotRect(i);
    const bool held = i < static_cast<int>(items.size());
    const bool selected = held && items[i] == g.Inventory.Selected();
    fillRectIf(dst, r, selected ? th.InventorySlotSelectedBG : th.InventorySlotBG);
    if (!held) continue;
    const Item* it = g.ItemManager->Find(items[i]);
    if (!it) continue;
    const Image& pic = g.rt().draw.loaded->image(*g.AssetManager, it->Sprite);
    if (pic.Empty()) continue;
    if (g.rt().draw.loaded->isPlaceholder(it->Sprite)) {
      fillRectIf(dst, Rectangle{r.X + 2, r.Y + 2, r.W - 4, r.H - 4}, th.VerbButtonSelectedBG);
    } else {
      // Each axis is scaled by itself to leave a one pixel rim: a picture 32 wide in a slot of 18
      // is scaled by 16 / 32 = 0.5.
      dst.DrawImage(pic, Geo{(r.W - 2) / pic.Width(), (r.H - 2) / pic.Height(), r.X + 1, r.Y + 1});
    }
  }
}

bool InventoryBar::BlocksClickAt(Point p) const {
  // Without slots, Slots - 1 would name a slot before the first.
  if (Slots <= 0) return false;
  const Rectangle first = slotRect(0), last = slotRect(Slots - 1);
  return Rectangle{first.X, first.Y, last.X + last.W - first.X, last.Y + last.H - first.Y}.Contains(
      p);
}

}  // namespace tolvane
