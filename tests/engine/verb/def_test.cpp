/*
 * Checks what happens when the player applies a verb or a held item to a hotspot, from the choice
 * of handler to the texts shown. A large table drives InvokeVerb directly and compares the queued
 * action, message log, debug line and flash text for each case. The scene input tests then start
 * one step earlier, with a polled mouse frame, and one of them runs the full loop, where a queued
 * action takes effect an update later. The hover hint has a table of its own. Language is
 * process-wide state, so tests that depend on it set it through a scope object.
 */
#include "engine/verb/verb.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/state/message_log.h"
#include "support/game_fixture.h"
#include "tests/support/arrange.h"
#include "tests/support/internals.h"

using tolvane::testsupport::QueuedActions;
using tolvane::testsupport::SetCurrentScene;

namespace tolvane {
namespace {

using testsupport::DebugLogScope;
using testsupport::Harness;
using testsupport::MinimalGame;
using testsupport::StderrCapture;

// Restores the process-wide language after a test changes it.
class LangScope {
 public:
  // The old values are saved before the body overwrites them. Fallback is emptied as well, so a
  // setting left over from elsewhere cannot affect the texts a test expects.
  explicit LangScope(const std::string& lang) : old_(Lang), oldFallback_(Fallback) {
    Lang = lang;
    Fallback = "";
  }
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
  ~LangScope() {
    Lang = old_;
    Fallback = oldFallback_;
  }

 private:
  std::string old_, oldFallback_;
};

// Distinct actions to recognise in the queue.
struct Marks {
  ActionPtr onLook = SetFlag("onLook");
  ActionPtr onVerb = SetFlag("onVerb");
  ActionPtr verbDefault = SetFlag("verbDefault");
  ActionPtr hotspotWith = SetFlag("hotspotWith");
  ActionPtr itemWith = SetFlag("itemWith");
  ActionPtr withAny = SetFlag("withAny");
  ActionPtr withFail = SetFlag("withFail");
};

// One row of the dispatch table. The defaults describe a call that leaves no trace, so a row names
// only what differs. An empty expectation is still checked: it means that nothing was queued,
// logged or flashed.
struct InvokeCase {
  std::string name;
  std::string lang = "en";
  std::string verb = "look";
  std::string held;  // selected item, empty for none
  std::function<void(Game&, Hotspot&, const Marks&)> setup;
  // A member pointer instead of an action, because the table is built once while the actions are
  // created anew for each case.
  ActionPtr Marks::*queued = nullptr;  // the one action expected in the queue, if any
  std::string logLine;                 // empty: nothing logged
  std::string queueLabel;              // empty: no queueAction line
  std::string flash;                   // empty: no flash line
};

// Has labels but no handlers, so a case starts from a hotspot that reacts to nothing and adds what
// it needs.
Hotspot bed() {
  return Hotspot{.Name = "bed", .Label = {{"en", "bed"}, {"hu", "ágy"}}};
}

// Registers the held item. The map holds the item's own side of use-with, keyed by hotspot name;
// left empty, the item offers no handler.
void keyItem(Game& g, std::unordered_map<std::string, ActionPtr> with = {}) {
  g.ItemManager->Register(Item{.Name = "key",
                               .Description = {{"en", "rusty key"}, {"hu", "rozsdás kulcs"}},
                               .OnUseWith = std::move(with)});
}

// The letters in the names give the order in which a held item is resolved: a, the hotspot's entry
// for the item; b, the item's entry for the hotspot; c, the hotspot's handler for any item; d, the
// game's fallback; e, a flash text. Cases without a held item go from the hotspot's handler to the
// verb's default and then to a flash.
const std::vector<InvokeCase>& invokeCases() {
  static const std::vector<InvokeCase> cases = {
      {.name = "hotspot handler",
       .setup = [](Game&, Hotspot& h, const Marks& m) { h.OnLook = m.onLook; },
       .queued = &Marks::onLook,
       .logLine = "> Look at bed",
       .queueLabel = "hotspot look bed"},
      {.name = "hotspot handler, hu",
       .lang = "hu",
       .setup = [](Game&, Hotspot& h, const Marks& m) { h.OnLook = m.onLook; },
       .queued = &Marks::onLook,
       .logLine = "> Nézd ágy",
       .queueLabel = "hotspot look bed"},
      {.name = "hotspot without label shows its name",
       .setup =
           [](Game&, Hotspot& h, const Marks& m) {
             h.Name = "box";
             // With the label emptied, the log has to fall back to the new name, box.
             h.Label = Text{};
             h.OnLook = m.onLook;
           },
       .queued = &Marks::onLook,
       .logLine = "> Look at box",
       .queueLabel = "hotspot look box"},
      {.name = "OnVerb is not asked for a built-in verb",
       .setup = [](Game&, Hotspot& h, const Marks& m) { h.OnVerb["look"] = m.onVerb; },
       .flash = "Nothing worth mentioning."},
      {.name = "OnVerb is not asked for a built-in verb, its default follows",
       .setup =
           [](Game& g, Hotspot& h, const Marks& m) {
             h.OnVerb["look"] = m.onVerb;
             // Set replaces the look verb with one that has a default. In the case above there was
             // none and the call ended in a flash; here the default is queued, and OnVerb is
             // passed over both times.
             g.VerbManager->Set(
                 Verb{.Name = "look", .Label = {{"en", "Look at"}}, .Default = m.verbDefault});
           },
       .queued = &Marks::verbDefault,
       .logLine = "> Look at bed",
       .queueLabel = "hotspot look bed"},
      {.name = "OnVerb for another verb",
       .verb = "push",
       .setup =
           [](Game& g, Hotspot& h, const Marks& m) {
             // Both the hotspot's handler and the verb's default are present, so the result shows
             // that the handler comes first.
             h.OnVerb["push"] = m.onVerb;
             g.VerbManager->Register(
                 Verb{.Name = "push", .Label = {{"en", "Push"}}, .Default = m.verbDefault});
           },
       .queued = &Marks::onVerb,
       .logLine = "> Push bed",
       .queueLabel = "hotspot push bed"},
      {.name = "verb default when the hotspot has no handler",
       .verb = "push",
       .setup =
           [](Game& g, Hotspot& h, const Marks& m) {
             // An entry for a different verb must not match: push finds nothing on the hotspot and
             // goes on to the default.
             h.OnVerb["pull"] = m.onVerb;
             g.VerbManager->Register(
                 Verb{.Name = "push", .Label = {{"en", "Push"}}, .Default = m.verbDefault});
           },
       .queued = &Marks::verbDefault,
       .logLine = "> Push bed",
       .queueLabel = "hotspot push bed"},
      {.name = "unregistered verb dispatches and logs its plain name",
       .verb = "kick",
       .setup = [](Game&, Hotspot& h, const Marks& m) { h.OnVerb["kick"] = m.onVerb; },
       .queued = &Marks::onVerb,
       .logLine = "> kick bed",
       .queueLabel = "hotspot kick bed"},
      {.name = "no handler flashes, en",
       .verb = "use",
       .setup = [](Game&, Hotspot& h, const Marks& m) { h.OnLook = m.onLook; },
       .flash = "Nothing worth mentioning."},
      {.name = "no handler flashes, hu",
       .lang = "hu",
       .verb = "use",
       .flash = "Semmi említésre méltó."},
      {.name = "a: hotspot's use-with wins",
       .held = "key",
       .setup =
           [](Game& g, Hotspot& h, const Marks& m) {
             // Steps a, b and c could all answer here, so the expected action proves that the
             // hotspot's own entry is taken first.
             keyItem(g, {{"bed", m.itemWith}});
             h.OnUseWith["key"] = m.hotspotWith;
             h.OnUseWithAny = m.withAny;
           },
       .queued = &Marks::hotspotWith,
       .logLine = "> Use rusty key on bed",
       .queueLabel = "useWith hotspot"},
      {.name = "a: the selected verb is not consulted",
       .verb = "take",
       .held = "key",
       .setup =
           [](Game& g, Hotspot& h, const Marks& m) {
             keyItem(g);
             // The call passes take and the hotspot has a handler for it, yet the held item
             // decides, and the log line says Use.
             h.OnTake = m.onLook;
             h.OnUseWith["key"] = m.hotspotWith;
           },
       .queued = &Marks::hotspotWith,
       .logLine = "> Use rusty key on bed",
       .queueLabel = "useWith hotspot"},
      {.name = "b: item's use-with, also past an absent hotspot entry",
       .held = "key",
       .setup =
           [](Game& g, Hotspot& h, const Marks& m) {
             keyItem(g, {{"bed", m.itemWith}});
             // The key is in the map but its action is null, which counts as no entry. The search
             // must go on to the item instead of queueing nothing.
             h.OnUseWith["key"] = nullptr;
             h.OnUseWithAny = m.withAny;
           },
       .queued = &Marks::itemWith,
       .logLine = "> Use rusty key on bed",
       .queueLabel = "useWith item"},
      {.name = "c: any item, before the game's fallback",
       .held = "key",
       .setup =
           [](Game& g, Hotspot& h, const Marks& m) {
             // The item only knows the door, so step b finds nothing for the bed. With both later
             // steps available, the any-item handler must win over the fallback.
             keyItem(g, {{"door", m.itemWith}});
             h.OnUseWithAny = m.withAny;
             g.UseWithFail = [a = m.withFail](const std::string&, const Hotspot&) { return a; };
           },
       .queued = &Marks::withAny,
       .logLine = "> Use rusty key on bed",
       .queueLabel = "useWith any"},
      {.name = "c: an unregistered held item shows its name",
       .held = "coin",
       .setup = [](Game&, Hotspot& h, const Marks& m) { h.OnUseWithAny = m.withAny; },
       .queued = &Marks::withAny,
       .logLine = "> Use coin on bed",
       .queueLabel = "useWith any"},
      {.name = "d: the game's fallback gets item and hotspot",
       .held = "key",
       .setup =
           [](Game& g, Hotspot&, const Marks& m) {
             keyItem(g);
             // Returns the action only for the right pair of names, so swapped or wrong arguments
             // would leave the queue empty and fail the case.
             g.UseWithFail = [a = m.withFail](const std::string& item, const Hotspot& h) {
               return item == "key" && h.Name == "bed" ? a : nullptr;
             };
           },
       .queued = &Marks::withFail,
       .logLine = "> Use rusty key on bed",
       .queueLabel = "useWith fail"},
      {.name = "d: an absent fallback result is logged and queues nothing",
       .held = "key",
       .setup =
           [](Game& g, Hotspot&, const Marks&) {
             keyItem(g);
             // A fallback that returns null still counts as an answer: the attempt is logged,
             // nothing is queued and no flash appears. This differs from step e, where no fallback
             // is set at all.
             g.UseWithFail = [](const std::string&, const Hotspot&) { return ActionPtr{}; };
           },
       .logLine = "> Use rusty key on bed"},
      {.name = "e: nothing fits, en",
       .held = "key",
       .setup = [](Game& g, Hotspot&, const Marks&) { keyItem(g); },
       .flash = "Not that."},
      {.name = "e: nothing fits, hu",
       .lang = "hu",
       .held = "key",
       .setup = [](Game& g, Hotspot&, const Marks&) { keyItem(g); },
       .flash = "Nem ehhez."},
      {.name = "use-with log line, hu",
       .lang = "hu",
       .held = "key",
       .setup =
           [](Game& g, Hotspot& h, const Marks& m) {
             keyItem(g);
             h.Label = Text{{"en", "cupboard"}, {"hu", "szekrény"}};
             h.OnUseWithAny = m.withAny;
           },
       .queued = &Marks::withAny,
       .logLine = "> Használd rozsdás kulcs ezen: szekrény",
       .queueLabel = "useWith any"},
  };
  return cases;
}

// Runs each row in a fresh game and compares every visible effect, including those expected to be
// absent.
TEST(InvokeVerb, DispatchTable) {
  for (const InvokeCase& c : invokeCases()) {
    SCOPED_TRACE(c.name);
    // Lives for the whole iteration, so building the game, the call and the checks all use one
    // language.
    LangScope lang(c.lang);
    auto g = MinimalGame();
    Marks m;
    Hotspot h = bed();
    if (c.setup) c.setup(*g, h, m);
    if (!c.held.empty()) {
      // Selecting the item is what turns the call below into a use-with attempt.
      g->Inventory.Add(c.held);
      g->Inventory.Select(c.held);
    }
    // No row passes talk, so the check at the end shows that InvokeVerb works from its argument
    // and leaves the selected verb as it was.
    g->SetSelectedVerb("talk");

    std::string debug;
    {
      // Debug logging and the capture cover only the call, so output from building the game cannot
      // mix in. The text is copied out before the capture ends.
      DebugLogScope on;
      StderrCapture err;
      g->InvokeVerb(&h, c.verb);
      debug = err.Text();
    }

    std::vector<ActionPtr> wantQueue;
    // Picks the action from this iteration's set. With no pointer the expected list stays empty,
    // so a stray action fails the case too.
    if (c.queued) wantQueue.push_back(m.*c.queued);
    EXPECT_EQ(QueuedActions(*g), wantQueue);
    std::vector<LogMessage> wantLog;
    if (!c.logLine.empty()) wantLog.push_back({.Text = c.logLine, .Kind = LogAction});
    EXPECT_EQ(g->Messages(), wantLog);
    EXPECT_EQ(debug, c.queueLabel.empty() ? "" : "[tolvane] queueAction " + c.queueLabel + "\n");
    EXPECT_EQ(View(*g).Flash(), c.flash);
    // No update has run since the call, so the whole flash time is still left.
    EXPECT_EQ(View(*g).FlashTimeLeft(), c.flash.empty() ? 0.0 : 2.0);
    // Every use-with attempt drops the item; the verb is left alone.
    EXPECT_EQ(g->Inventory.Selected(), "");
    // Losing the selection does not mean losing the item: it stays in the inventory.
    if (!c.held.empty()) {
      EXPECT_TRUE(g->Inventory.Has(c.held));
    }
    EXPECT_EQ(g->SelectedVerb(), "talk");
  }
}

// With a null hotspot the call has to return before its first side effect. Even the selection
// stays, while a real use-with attempt would clear it.
TEST(InvokeVerb, AbsentHotspotDoesNothing) {
  auto g = MinimalGame();
  g->Inventory.Add("key");
  g->Inventory.Select("key");
  g->InvokeVerb(nullptr, "look");
  EXPECT_EQ(View(*g).Queued(), 0u);
  EXPECT_TRUE(g->Messages().empty());
  EXPECT_EQ(View(*g).Flash(), "");
  EXPECT_EQ(g->Inventory.Selected(), "key");
}

// The two labels fall back on different grounds: a hotspot shows its name when its label is empty,
// a verb only when it is not registered.
TEST(Labels, HotspotAndVerb) {
  auto g = MinimalGame();
  g->VerbManager->Register(Verb{.Name = "mute"});
  EXPECT_EQ(hotspotLabel(Hotspot{.Name = "bed"}), plain("bed"));
  EXPECT_EQ(hotspotLabel(bed()), bed().Label);
  EXPECT_EQ(verbLabel(*g, "take"), (Text{{"en", "Take"}, {"hu", "Vedd fel"}}));
  EXPECT_EQ(verbLabel(*g, "kick"), plain("kick"));
  // A registered verb's label is used even when it is empty.
  EXPECT_EQ(verbLabel(*g, "mute"), Text{});
}

// A game whose start room has a bed on the left half of the screen.
std::unique_ptr<Game> roomWithBed(ActionPtr onLook, ActionPtr onUse = nullptr) {
  auto g = MinimalGame();
  Hotspot h = bed();
  // Covers 0 up to but not including 100 both ways, so the tests click at (10, 10) to hit the bed
  // and at (200, 150) to miss it.
  h.Area = Rectangle{0, 0, 100, 100};
  h.OnLook = std::move(onLook);
  h.OnUse = std::move(onUse);
  g->SceneManager->Register(Scene{.Name = "bedroom",
                                  .Background = testsupport::kRoomAsset,
                                  .Hotspots = {h},
                                  .Actors = std::vector<SceneActor>{}});
  // These tests call the input handler without running the loop, so the scene has to be made
  // current by hand.
  SetCurrentScene(*g, "bedroom");
  return g;
}

// Feeds a single input frame with the given buttons pressed, the state handleSceneInput reads
// afterwards.
void pressAt(Game& g, int x, int y, bool left, bool right) {
  FrameInput in = testsupport::MouseAt(x, y);
  in.LeftPressed = left;
  in.RightPressed = right;
  g.Input.poll(in);
}

TEST(HandleSceneInput, LeftClickOnHotspotInvokesSelectedVerb) {
  LangScope lang("en");
  ActionPtr look = SetFlag("looked");
  ActionPtr use = SetFlag("used");
  auto g = roomWithBed(look, use);
  // The bed answers to both look and use, so queueing the use action shows that the selected verb
  // decided.
  g->SetSelectedVerb("use");
  pressAt(*g, 10, 10, true, false);
  handleSceneInput(*g);
  // The click is used up by the handler, so nothing later in the frame can act on it again.
  EXPECT_FALSE(g->Input.LeftClicked());
  EXPECT_EQ(QueuedActions(*g), std::vector<ActionPtr>{use});
  EXPECT_EQ(g->HoverLabel(), "bed");
  EXPECT_EQ(g->SelectedVerb(), "use");
}

TEST(HandleSceneInput, LeftClickOnEmptySpaceIsConsumedAndDoesNothing) {
  auto g = roomWithBed(SetFlag("looked"));
  g->SetHoverLabel("from a widget");
  pressAt(*g, 200, 150, true, false);
  handleSceneInput(*g);
  EXPECT_FALSE(g->Input.LeftClicked());
  EXPECT_EQ(View(*g).Queued(), 0u);
  EXPECT_EQ(View(*g).Flash(), "");
  // Nothing under the pointer: a widget's label stands.
  EXPECT_EQ(g->HoverLabel(), "from a widget");
}

TEST(HandleSceneInput, HoverOverridesWidgetLabelWithoutClick) {
  LangScope lang("hu");
  auto g = roomWithBed(SetFlag("looked"));
  g->SetHoverLabel("from a widget");
  // The last whole pixel inside the bed: at 100 the pointer would already be outside.
  pressAt(*g, 99, 99, false, false);
  handleSceneInput(*g);
  EXPECT_EQ(g->HoverLabel(), "ágy");
  EXPECT_EQ(View(*g).Queued(), 0u);
}

TEST(HandleSceneInput, ConsumedLeftClickIsIgnored) {
  auto g = roomWithBed(SetFlag("looked"));
  pressAt(*g, 10, 10, true, false);
  g->Input.ConsumeLeft();  // a widget above the scene took it
  handleSceneInput(*g);
  EXPECT_EQ(View(*g).Queued(), 0u);
}

// A right click undoes one thing at a time: a held item is dropped first and the verb stays, and
// only with empty hands does the verb return to look.
TEST(HandleSceneInput, RightClickRules) {
  struct Case {
    std::string name;
    bool held;
    bool consumedBefore;
    std::string wantVerb;
    std::string wantSelected;
  };
  const std::vector<Case> cases = {
      {"no item: verb back to look", false, false, "look", ""},
      {"item held: deselect, verb kept", true, false, "take", ""},
      {"taken by a widget: nothing", true, true, "take", "key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = roomWithBed(SetFlag("looked"));
    g->SetSelectedVerb("take");
    g->Inventory.Add("key");
    if (c.held) g->Inventory.Select("key");
    // The pointer is over the bed, so the empty queue below also shows that a right click never
    // runs the hotspot's handler here.
    pressAt(*g, 10, 10, false, true);
    if (c.consumedBefore) g->Input.ConsumeRight();
    handleSceneInput(*g);
    // Holds in all three cases, whether the scene or a widget used up the click.
    EXPECT_FALSE(g->Input.RightClicked());
    EXPECT_EQ(g->SelectedVerb(), c.wantVerb);
    EXPECT_EQ(g->Inventory.Selected(), c.wantSelected);
    EXPECT_EQ(View(*g).Queued(), 0u);
  }
}

// Fixes the order of the two buttons within one frame. If the left click came first, it would be a
// use-with attempt with the key, which nothing here answers, and look would not be queued.
TEST(HandleSceneInput, BothButtonsDeselectFirstThenClickWithoutItem) {
  ActionPtr look = SetFlag("looked");
  auto g = roomWithBed(look);
  g->Inventory.Add("key");
  g->Inventory.Select("key");
  pressAt(*g, 10, 10, true, true);
  handleSceneInput(*g);
  // The right click dropped the item, so the left click applies the verb.
  EXPECT_EQ(QueuedActions(*g), std::vector<ActionPtr>{look});
  EXPECT_EQ(View(*g).Flash(), "");
}

TEST(HandleSceneInput, ThroughTheLoopTheHandlerRunsNextUpdate) {
  auto g = MinimalGame();
  Hotspot h = bed();
  h.Area = Rectangle{0, 0, 100, 100};
  h.OnLook = SetFlag("looked");
  // Set replaces the start room with one that contains the bed, before the harness starts the
  // game.
  g->SceneManager->Set(Scene{.Name = testsupport::kStartRoom,
                             .Background = testsupport::kRoomAsset,
                             .Hotspots = {h},
                             .Actors = std::vector<SceneActor>{}});
  // A widget of our own keeps the default interface (and its verb bar) out of the way.
  testsupport::AddProbe<testsupport::BareProbeWidget>(*g, "probe", nullptr);
  Harness run(std::move(g));
  run.Start();
  // The start room has to be current before the click, which the assertion below makes sure of.
  run.Step(2);
  ASSERT_EQ(run.game().CurrentScene(), testsupport::kStartRoom);
  // The update that receives the click only queues the action. The flag is read between the two
  // updates to pin that delay.
  run.Update(testsupport::LeftClickAt(10, 10));
  EXPECT_FALSE(run.game().State.Flag("looked"));
  run.Update();
  EXPECT_TRUE(run.game().State.Flag("looked"));
}

struct HintCase {
  std::string name;
  std::string lang;
  std::string verb;
  std::string held;
  std::string hover;
  std::string want;
};

// Checks the hint line built from the selected verb or held item and the hover label. The hover
// text is used as given, so the Hungarian rows pass Hungarian words.
TEST(HoverHint, Forms) {
  // An unregistered verb gives an empty first part but keeps the space, hence the leading blank in
  // the last row. This differs from the message log, which shows such a verb by its plain name.
  const std::vector<HintCase> cases = {
      {"nothing hovered, nothing held", "en", "look", "", "", ""},
      {"verb and target", "en", "take", "", "bed", "Take bed"},
      {"verb and target, hu", "hu", "talk", "", "macska", "Beszélj macska"},
      {"item held, nothing hovered", "en", "look", "key", "", "Use rusty key"},
      {"item held over a target says use, not the selected verb", "en", "take", "key", "bed",
       "Use rusty key on bed"},
      {"item held over a target, hu", "hu", "look", "key", "szekrény",
       "Használd rozsdás kulcs ezen: szekrény"},
      {"unregistered held item shows its name", "en", "use", "coin", "bed", "Use coin on bed"},
      {"unregistered verb has an empty text", "en", "kick", "", "bed", " bed"},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    LangScope lang(c.lang);
    auto g = MinimalGame();
    // Only the key is registered, which leaves coin as the held item without a description.
    keyItem(*g);
    g->SetSelectedVerb(c.verb);
    if (!c.held.empty()) {
      g->Inventory.Add(c.held);
      g->Inventory.Select(c.held);
    }
    g->SetHoverLabel(c.hover);
    EXPECT_EQ(g->HoverHint(), c.want);
  }
}

}  // namespace
}  // namespace tolvane
