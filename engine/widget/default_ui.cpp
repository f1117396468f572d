/*
 * Registers the ready-made interface with the game's widget manager. RegisterDefaultUI puts up the
 * full set, while OfferOptionsWithRadial adds just the options screen to a game that has a radial
 * verb menu. Both go through registerOptions, which also records the screen in the runtime state.
 */
#include "engine/widget/default_ui.h"

#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/core/runtime.h"
#include "engine/widget/cursor.h"
#include "engine/widget/dialog_box.h"
#include "engine/widget/end_card.h"
#include "engine/widget/hotspot_debug.h"
#include "engine/widget/inventory_bar.h"
#include "engine/widget/options.h"
#include "engine/widget/pointing.h"
#include "engine/widget/speech_bubble.h"
#include "engine/widget/status_line.h"
#include "engine/widget/verb_bar.h"
#include "engine/widget/verb_radial.h"

namespace tolvane {

namespace {

void registerOptions(Game& g) {
  auto w = MakeWidget(Options{.Name = "options"});
  g.WidgetManager->Register(w);
  // The manager and the runtime share this one widget. The pointer also marks the screen as
  // present, which OfferOptionsWithRadial checks.
  g.rt().options.screen = w;
  OfferOptions(g);
}

}  // namespace

void RegisterDefaultUI(Game& g) {
  Manager<Widget>& m = *g.WidgetManager;
  // Registered switched off, so the outlines stay hidden until they are toggled on.
  m.Register(MakeWidget(HotspotDebug{.Name = "hotspot_debug", .Enabled = false}));
  // Two columns of 60 from x = 4 end at x = 124, which leaves 8 pixels before the inventory bar at
  // 132.
  m.Register(MakeWidget(VerbBar{.Name = "verbs",
                                .Origin = {4, 152},
                                .Cols = 2,
                                .Button = {60, 14},
                                .Gap = {0, 0},
                                .PanelBG = false}));
  m.Register(MakeWidget(InventoryBar{.Name = "inventory",
                                     .Origin = {132, 152},
                                     .Slots = 8,
                                     .Cols = 8,
                                     .SlotSize = 22,
                                     .Gap = 2,
                                     .PanelBG = false}));
  // The zero ScreenWidth is no fixed width: the line is centred by the game's own width.
  m.Register(
      MakeWidget(StatusLine{.Name = "status", .Y = 142, .Align = AlignCenter, .ScreenWidth = 0}));
  m.Register(MakeWidget(SpeechBubble{
      .Name = "speech", .MaxWidth = 200, .Padding = 3, .OffsetY = 4, .FallbackY = 14}));
  // The width is the game's at registration; the rest of the layout is fixed.
  m.Register(MakeWidget(DialogBox{
      .Name = "dialog", .Bounds = {0, 140, double(g.Width), 60}, .LineHeight = 14, .Padding = 6}));
  m.Register(MakeWidget(EndCard{.Name = "endcard", .Offer = EndCardOffersQuit}));
  m.Register(MakeWidget(Cursor{.Name = "cursor"}));
  m.Register(MakeWidget(KeyPointer{.Name = "pointing"}));
  registerOptions(g);
}

void OfferOptionsWithRadial(Game& g) {
  // Does nothing if the screen is already up or the game has its own widget named "options", so
  // that name is not registered twice.
  if (g.rt().options.screen || g.WidgetManager->Find("options")) return;
  for (const WidgetPtr& w : orderedWidgets(*g.WidgetManager)) {
    // Matches on the wrapped widget type, so the radial menu may have any name. It must be
    // registered before this call to be found, and returning at the first match keeps several
    // menus from adding several screens.
    if (dynamic_cast<const WidgetOf<RadialVerbs>*>(w.get())) {
      registerOptions(g);
      return;
    }
  }
}

}  // namespace tolvane
