#include "engine/widget/hotspot_debug.h"

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/state/messages.h"

namespace tolvane {

void HotspotDebug::Tick(UICtx& ctx) {
  const Key key = ToggleKey == Key::A ? Key::F1 : ToggleKey;
  if (!ctx.Game->Input.ClaimKey(key)) return;
  if (ctx.Game->rt().script.runner) return FlashLine(*ctx.Game, MsgKeyWhenIdle);
  Enabled = !Enabled;
}

void HotspotDebug::Draw(Image& dst, UICtx& ctx) {
  if (Enabled) OutlineHotspots(dst, *ctx.Game, ctx.Game->Theme().HotspotOutline, true);
}

void OutlineHotspots(Image& dst, Game& g, const std::optional<Color>& col, bool labels) {
  if (g.rt().scene.current.empty()) return;
  auto outline = [&](const Hotspot& h) {
    // A polygon is outlined by its bounding box, not its edges.
    const Rectangle r = h.Area->Bounds();
    strokeRectIf(dst, r, col);
    const std::string label = labels ? h.Label.String() : "";
    if (!label.empty()) {
      g.DrawText(dst, label, static_cast<int>(r.X) + 1, static_cast<int>(r.Y) + 1, col);
    }
  };
  for (const Hotspot& h : g.SceneHotspots(g.rt().scene.current)) {
    // What a click cannot find is not outlined either (a hotspot whose prop is hidden).
    if (h.Area && HotspotActive(g, h)) outline(h);
  }
  // Those the characters carry, where the characters stand now.
  for (const Hotspot* h : HotspotsInHitOrder(g)) {
    if (!CarrierOf(g, *h).empty()) outline(*h);
  }
}

}  // namespace tolvane
