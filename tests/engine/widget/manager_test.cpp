/*
 * Checks how registered widgets are ordered, gated and fed input. Draw passes go from the lowest
 * layer up, with ties in registration order, and tick passes go the exact other way, so the widget
 * drawn on top is the first to see a click. Probe widgets write to a shared trace, which Filter
 * splits into ticks and draws. The later tests run real widgets in a harness that takes over the
 * game, so setup is done before the move and checks go through h.game().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/model/widget.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/cursor.h"
#include "engine/widget/dialog_box.h"
#include "engine/widget/end_card.h"
#include "engine/widget/hotspot_debug.h"
#include "engine/widget/inventory_bar.h"
#include "engine/widget/key_binding.h"
#include "engine/widget/speech_bubble.h"
#include "engine/widget/status_line.h"
#include "engine/widget/topbar.h"
#include "engine/widget/verb_bar.h"
#include "engine/widget/verb_radial.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::AddProbe;
using testsupport::BareProbeWidget;
using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::LeftClickAt;
using testsupport::MinimalGame;
using testsupport::MouseAt;
using testsupport::NewTrace;
using testsupport::ProbeWidget;
using testsupport::Trace;
using widgettest::Blank;
using widgettest::DrawAlone;
using widgettest::WidgetAs;

// Keeps the entries that begin with prefix, in trace order, and strips it: "tick:first" with
// "tick:" gives "first". The rfind from position 0 matches only at the start, so a prefix further
// inside an entry does not count.
std::vector<std::string> Filter(const Trace& t, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& s : *t) {
    if (s.rfind(prefix, 0) == 0) out.push_back(s.substr(prefix.size()));
  }
  return out;
}

TEST(WidgetOrder, StableByLayerAndTickedInReverse) {
  Harness h(MinimalGame());
  Trace t = NewTrace();
  AddProbe(h.game(), "first", t, LayerHUD);
  AddProbe(h.game(), "second", t, LayerScene);
  AddProbe(h.game(), "third", t, LayerHUD);
  h.Start();
  h.Update();
  h.Draw();
  // The scene widget is lowest, and the two HUD widgets keep their registration order when drawn,
  // so ticking runs third, first, second.
  EXPECT_EQ(Filter(t, "tick:"), (std::vector<std::string>{"third", "first", "second"}));
  EXPECT_EQ(Filter(t, "draw:"), (std::vector<std::string>{"second", "first", "third"}));
}

TEST(WidgetOrder, WidgetWithoutLayerSitsOnHudInRegistrationOrder) {
  Harness h(MinimalGame());
  Trace t = NewTrace();
  AddProbe(h.game(), "a", t, LayerHUD);
  // The bare probe takes no layer. It must land between a and b, which holds only if it counts as
  // a HUD widget and ties are settled by registration.
  AddProbe<BareProbeWidget>(h.game(), "bare", t);
  AddProbe(h.game(), "b", t, LayerHUD);
  // A plain number works as a layer. This one lies below the HUD, so the widget is drawn first
  // although it is registered fourth.
  AddProbe(h.game(), "low", t, tolvane::Layer(150));
  AddProbe(h.game(), "top", t, LayerCursor);
  h.Start();
  h.Update();
  h.Draw();
  EXPECT_EQ(Filter(t, "draw:"), (std::vector<std::string>{"low", "a", "bare", "b", "top"}));
  EXPECT_EQ(Filter(t, "tick:"), (std::vector<std::string>{"top", "b", "bare", "a", "low"}));
}

TEST(WidgetOrder, AWidgetRegisteredLaterJoinsTheNextPass) {
  Harness h(MinimalGame());
  Trace t = NewTrace();
  AddProbe(h.game(), "a", t, LayerHUD);
  h.Start();
  h.Update();
  // The scene layer ticks after the HUD, so the second pass adds "late" behind "a".
  AddProbe(h.game(), "late", t, LayerScene);
  h.Update();
  EXPECT_EQ(Filter(t, "tick:"), (std::vector<std::string>{"a", "a", "late"}));
}

// The order is kept between passes: whatever moves a widget must show in the next pass.
TEST(WidgetOrder, KeptOrderFollowsLayerChangesAndReplacedWidgets) {
  auto g = MinimalGame();
  Trace t = NewTrace();
  auto a = AddProbe(*g, "a", t, LayerHUD);
  auto b = AddProbe(*g, "b", t, LayerScene);
  auto names = [&](const widgetList& l) {
    std::vector<std::string> out;
    for (const WidgetPtr& w : l) out.push_back(w->GetName());
    return out;
  };
  using names_t = std::vector<std::string>;
  EXPECT_EQ(names(orderedWidgets(*g->WidgetManager)), (names_t{"b", "a"}));
  const widgetList before = orderedWidgets(*g->WidgetManager);

  // Only a field changes here and the manager is not told, so an order sorted once and then kept
  // would still say b, a.
  a->layer = tolvane::Layer(-1);
  EXPECT_EQ(names(orderedWidgets(*g->WidgetManager)), (names_t{"a", "b"}));
  EXPECT_EQ(names(reversedWidgets(*g->WidgetManager)), (names_t{"b", "a"}));

  // c shares a layer with b and came later, so it goes after b, while a stays below both at -1.
  AddProbe(*g, "c", t, LayerScene);
  EXPECT_EQ(names(orderedWidgets(*g->WidgetManager)), (names_t{"a", "b", "c"}));

  // Set with a name already taken replaces that widget. The new b sits on the cursor layer, so it
  // moves from the middle to the end.
  auto b2 = std::make_shared<ProbeWidget>("b", t, LayerCursor);
  g->WidgetManager->Set(b2);
  const widgetList after = orderedWidgets(*g->WidgetManager);
  EXPECT_EQ(names(after), (names_t{"a", "c", "b"}));
  // Names alone could not tell the old b from the new one, so the pointer is compared.
  EXPECT_EQ(after[2], b2);
  // A list taken earlier is the one of its pass, untouched by what came after.
  EXPECT_EQ(names(before), (names_t{"b", "a"}));
}

// The capabilities every engine widget answers through the registry.
struct Caps {
  // Labels the row in failure messages, as the widgets in the table all have the name "a".
  std::string name;
  WidgetPtr w;
  int layer;
  bool awake;
};

TEST(WidgetCapabilities, LayersAwakeAndGatesAsTabled) {
  // One condition is shared by the whole table, so setting a single flag turns every row from
  // hidden to shown.
  ConditionPtr when = Flag("shown");
  std::vector<Caps> table = {
      // Awake to say, while a script runs, why their key does nothing.
      {"HotspotDebug", MakeWidget(HotspotDebug{.Name = "a", .When = when}), 0, true},
      {"VerbBar", MakeWidget(VerbBar{.Name = "a", .When = when}), 200, false},
      {"InventoryBar", MakeWidget(InventoryBar{.Name = "a", .When = when}), 200, false},
      {"StatusLine", MakeWidget(StatusLine{.Name = "a", .When = when}), 200, false},
      {"TopBar", MakeWidget(TopBar{.Name = "a", .When = when}), 200, false},
      {"CharacterPanel", MakeWidget(CharacterPanel{.Name = "a", .When = when}), 200, false},
      {"SpeechBubble", MakeWidget(SpeechBubble{.Name = "a", .When = when}), 300, false},
      {"DialogBox", MakeWidget(DialogBox{.Name = "a", .When = when}), 400, true},
      {"RadialVerbs", MakeWidget(RadialVerbs{.Name = "a", .When = when}), 500, false},
      {"KeyBinding", MakeWidget(KeyBinding{.Name = "a", .When = when}), 500, true},
      {"KeyBinding during scripts",
       MakeWidget(KeyBinding{.Name = "a", .When = when, .DuringScript = true}), 500, true},
      {"EndCard", MakeWidget(EndCard{.Name = "a", .When = when}), 600, false},
      {"Cursor", MakeWidget(Cursor{.Name = "a", .When = when}), 700, false},
  };
  auto g = MinimalGame();
  Ctx ctx = makeCtx(*g);
  for (const Caps& c : table) {
    EXPECT_EQ(c.w->GetName(), "a") << c.name;
    EXPECT_EQ(LayerOf(*c.w), c.layer) << c.name;
    EXPECT_EQ(WidgetAwake(*c.w), c.awake) << c.name;
    EXPECT_FALSE(WidgetVisible(ctx, *c.w)) << c.name;
  }
  g->State.SetFlag("shown");
  Ctx shown = makeCtx(*g);
  for (const Caps& c : table) EXPECT_TRUE(WidgetVisible(shown, *c.w)) << c.name;
}

// A widget class of a game's own, written against the capability interfaces directly.
class OwnWidget : public Widget, public Gated, public Layered, public Awake {
 public:
  void Draw(Image&, UICtx&) override {}
  std::string GetName() const override { return "own"; }
  void Tick(UICtx&) override {}
  ConditionPtr VisibleWhen() const override { return Flag("shown"); }
  // The return type needs the namespace because inside the class the name Layer means this method.
  tolvane::Layer Layer() const override { return LayerDialog; }
  bool TicksDuringScript() const override { return true; }
};

TEST(WidgetCapabilities, AGamesOwnWidgetClassIsAskedToo) {
  auto g = MinimalGame();
  // Lives on the stack and is not registered: the three queries work on the object alone, without
  // the manager.
  OwnWidget own;
  Ctx ctx = makeCtx(*g);
  EXPECT_EQ(LayerOf(own), LayerDialog);
  EXPECT_TRUE(WidgetAwake(own));
  EXPECT_FALSE(WidgetVisible(ctx, own));
  g->State.SetFlag("shown");
  Ctx shown = makeCtx(*g);
  EXPECT_TRUE(WidgetVisible(shown, own));
}

TEST(WidgetCapabilities, NonCoveringWidgetsNeverCover) {
  // Widgets that do not cover answer false everywhere, even where they draw.
  auto g = MinimalGame();
  // Gives the end card something to show, so its answer below is not just that of an empty card.
  g->rt().hud.endCard = "The end";
  for (WidgetPtr w : std::vector<WidgetPtr>{MakeWidget(EndCard{.Name = "e"}),
                                            MakeWidget(StatusLine{.Name = "s", .Y = 100}),
                                            MakeWidget(Cursor{.Name = "c"})}) {
    // Succeeds only if the widget implements clickBlocker. The assert stops the test before a null
    // is dereferenced.
    const auto* b = dynamic_cast<const clickBlocker*>(w.get());
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->BlocksClickAt({160, 100}));
  }
}

TEST(WidgetPasses, OnlyAwakeWidgetsTickWhileAnActionRuns) {
  auto g = MinimalGame();
  g->WidgetManager->Register(
      MakeWidget(VerbBar{.Name = "verbs", .Origin = {4, 152}, .Cols = 2, .Button = {60, 14}}));
  // Both key bindings count as awake, as the table above has it. DuringScript decides whether the
  // key does anything while a script runs.
  g->WidgetManager->Register(MakeWidget(KeyBinding{
      .Name = "sleepy", .Key = Key::F5, .Do = SetFlag("sleepy"), .DuringScript = false}));
  g->WidgetManager->Register(MakeWidget(
      KeyBinding{.Name = "awake", .Key = Key::F6, .Do = SetFlag("awake"), .DuringScript = true}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);  // the world start sequence is done
  h.game().Do(Wait(1));
  h.Update();  // the wait takes the slot
  ASSERT_TRUE(h.game().rt().script.runner);
  // The first button spans x 4 to 64 and the row y 152 to 166, so (70, 158) is past the first
  // button and in its row.
  FrameInput in = LeftClickAt(70, 158);  // on the "use" button
  in.Keys = {Key::F5, Key::F6};
  h.Update(in);
  // The verb bar was not ticked, so the click changed nothing.
  EXPECT_EQ(h.game().SelectedVerb(), "look");
  // The awake binding fired: its action waits behind the running one.
  EXPECT_EQ(h.game().rt().script.queue.size(), 1u);
  // Long enough for the wait to end and for the queued action to run after it.
  h.Step(70);
  EXPECT_TRUE(h.game().State.Flag("awake"));
  // A key refused during the script is dropped, not saved up for later.
  EXPECT_FALSE(h.game().State.Flag("sleepy"));
  // Every widget is still drawn during the script.
  h.game().Do(Wait(1));
  h.Step(2);
  ASSERT_TRUE(h.game().rt().script.runner);
  // (60, 160) lies in the first button, x 4 to 64, which has the selected colour because the verb
  // is still "look".
  EXPECT_EQ(h.Draw().At(60, 160), *h.game().Theme().VerbButtonSelectedBG);
}

TEST(WidgetPasses, HiddenWidgetNeitherTicksNorDrawsAndKeepsItsState) {
  auto g = MinimalGame();
  g->SceneManager->Set(
      Scene{.Name = "room",
            .Background = "room",
            .Hotspots = {Hotspot{.Name = "box", .Area = Rectangle{10, 10, 50, 40}}},
            .Actors = std::vector<SceneActor>{}});
  // The shared pointer is kept so Enabled can be read after the game has moved into the harness.
  auto dbg = MakeWidget(HotspotDebug{.Name = "dbg", .When = Flag("debug")});
  g->WidgetManager->Register(dbg);
  Harness h(std::move(g));
  h.Start();
  h.game().State.SetFlag("debug");
  h.Update(KeysDown({Key::F1}));
  EXPECT_TRUE(dbg->Enabled);
  h.game().State.ClearFlag("debug");
  h.Update(KeysDown({Key::F1}));  // not ticked: no toggle
  EXPECT_TRUE(dbg->Enabled);
  // No update runs between this image and the next, so only the visibility condition can make them
  // differ.
  Image hidden = h.Draw();
  h.game().State.SetFlag("debug");
  Image shown = h.Draw();
  const Color outline = *h.game().Theme().HotspotOutline;
  // (30, 10) is on the top edge of the box hotspot, which runs from x 10 to 60 at y 10, so the
  // outline passes through it.
  EXPECT_NE(hidden.At(30, 10), shown.At(30, 10));
  EXPECT_EQ(DrawAlone(h.game(), *dbg).At(30, 10), outline);
}

// A scene with one hotspot over the verb bar's "use" button and the status line's row.
std::unique_ptr<Game> GameWithBoard() {
  // The board covers y 130 to 170, so it lies under both click points used below, (70, 158) and
  // (160, 148). Look and use set different flags, which shows which verb reached the scene.
  auto g = MinimalGame();
  g->SceneManager->Set(Scene{.Name = "room",
                             .Background = "room",
                             .Hotspots = {Hotspot{.Name = "board",
                                                  .Area = Rectangle{0, 130, 320, 40},
                                                  .OnLook = SetFlag("board looked"),
                                                  .OnUse = SetFlag("board used")}},
                             .Actors = std::vector<SceneActor>{}});
  return g;
}

TEST(WidgetInput, ClickTakenByTheTopWidgetIsUnseenBelowAndByTheScene) {
  auto g = GameWithBoard();
  Trace t = NewTrace();
  auto below = AddProbe(*g, "below", t, LayerScene);
  // Starts as the opposite of what is expected, so the check fails if the probe is never ticked.
  // It is declared before the harness because the callback holds a reference to it.
  bool sawClick = true;
  below->onTick = [&](UICtx& ctx) { sawClick = ctx.Game->Input.LeftClicked(); };
  g->WidgetManager->Register(
      MakeWidget(VerbBar{.Name = "verbs", .Origin = {4, 152}, .Cols = 2, .Button = {60, 14}}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  h.Update(LeftClickAt(70, 158));
  EXPECT_EQ(h.game().SelectedVerb(), "use");
  EXPECT_FALSE(sawClick);
  // The click stopped at the bar: the scene has queued nothing for the board, though "use" is now
  // selected.
  EXPECT_TRUE(h.game().rt().script.queue.empty());
  h.Step(2);
  EXPECT_FALSE(h.game().State.Flag("board used"));
}

TEST(WidgetInput, ClickOverAWidgetThatIgnoresClicksReachesBelowAndTheScene) {
  auto g = GameWithBoard();
  Trace t = NewTrace();
  auto below = AddProbe(*g, "below", t, LayerScene);
  bool sawClick = false;
  below->onTick = [&](UICtx& ctx) { sawClick = ctx.Game->Input.LeftClicked(); };
  g->WidgetManager->Register(
      MakeWidget(StatusLine{.Name = "status", .Y = 142, .Align = AlignCenter}));
  Harness h(std::move(g));
  h.Start();
  h.Step(2);
  // Puts text on the status line, so that the click falls on a widget that has something to draw.
  h.game().FlashLine(plain("over the board"));
  h.Update(LeftClickAt(160, 148));
  EXPECT_TRUE(sawClick);
  h.Step(2);
  // No verb was chosen, so the scene ran the look action.
  EXPECT_TRUE(h.game().State.Flag("board looked"));
}

}  // namespace
}  // namespace tolvane
