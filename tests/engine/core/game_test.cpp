/*
 * Checks how New turns a Game record into a playable one, and how the request, speech and flash
 * methods change state that is read back through View or the test accessors. New fills in whatever
 * the record lacks, keeps the managers and settings it was given, and starts run-time state
 * afresh. No update runs in these tests, so stage changes, restarts and loads are seen only as
 * pending values. Tests that need a current stage, a fade or a given flash time put it in place
 * directly.
 */
#include "engine/core/game.h"

#include <gtest/gtest.h>

#include "engine/core/view.h"
#include "engine/i18n/text.h"
#include "tests/support/arrange.h"
#include "tests/support/game_fixture.h"
#include "tests/support/internals.h"

using tolvane::testsupport::LoadedPictures;
using tolvane::testsupport::PendingChange;
using tolvane::testsupport::PicturesLoaded;
using tolvane::testsupport::PutCharacter;
using tolvane::testsupport::SceneFade;
using tolvane::testsupport::SetCurrentStage;
using tolvane::testsupport::SetFlashTimeLeft;

namespace tolvane {
namespace {

TEST(New, EmptyRecordGetsEveryDefault) {
  auto g = New(Game{});
  ASSERT_TRUE(g->ItemManager && g->SceneManager && g->CharacterManager && g->DialogManager &&
              g->ScriptManager && g->AssetManager && g->VerbManager && g->WidgetManager &&
              g->ThemeManager && g->StageManager);
  EXPECT_EQ(g->VerbManager->Names(), (std::vector<std::string>{"look", "use", "talk", "take"}));
  // The four are the built-in presets, since the record supplied no theme of its own.
  EXPECT_EQ(g->ThemeManager->Len(), 4);
  EXPECT_TRUE(g->ThemeManager->Has("classic-verbix"));
  EXPECT_EQ(View(*g).Theme(), "classic-verbix");
  EXPECT_EQ(View(*g).SelectedVerb(), "look");
  EXPECT_EQ(PendingChange(*g), noChange);
  // A load of -1 means that none is pending, so zero is not the idle value for this field.
  EXPECT_EQ(PendingChange(*g).load, -1);
  EXPECT_EQ(g->WidgetManager->Len(), 0);
  EXPECT_FALSE(View(*g).Fading());
  EXPECT_FALSE(View(*g).Started());
  EXPECT_TRUE(View(*g).Stage().empty());
  EXPECT_TRUE(View(*g).Scene().empty());
  // Left as the author gave them.
  EXPECT_EQ(g->MaxLogLines, 0);
  EXPECT_TRUE(g->SaveDir.empty());
  EXPECT_EQ(g->WindowScale, 0);
}

TEST(New, KeepsWhatTheAuthorSupplied) {
  Game spec;
  spec.Width = 64;
  spec.Height = 40;
  spec.Title = "mine";
  spec.MaxLogLines = 7;
  spec.StartTheme = "custom";
  // These names are start values: New sets each as a flag in State, which is how "a" and "b" come
  // to read true below while "c" stays false.
  spec.Flags = {"a", "b"};
  spec.VerbManager = NewManager<Verb>();
  spec.VerbManager->Register(Verb{.Name = "push"});
  spec.ThemeManager = NewManager<Theme>();
  // Shares its name with a preset, so the count below stays at four: this theme plus the three
  // presets whose names are still free.
  spec.ThemeManager->Register(Theme{.Name = "classic-verbix", .SceneBackdrop = Color{1, 2, 3, 4}});
  // The test keeps its own handle to this manager, so the comparison after New can show that the
  // same object is used and not a copy.
  auto items = NewManager<Item>();
  items->Register(Item{.Name = "key"});
  spec.ItemManager = items;

  auto g = New(std::move(spec));
  EXPECT_EQ(g->Title, "mine");
  EXPECT_EQ(g->MaxLogLines, 7);
  EXPECT_EQ(g->ItemManager, items);
  EXPECT_TRUE(g->ItemManager->Has("key"));
  EXPECT_EQ(g->VerbManager->Names(), std::vector<std::string>{"push"});
  // The game's theme wins over the preset of that name; the other presets are added after it.
  EXPECT_EQ(g->ThemeManager->Names().front(), "classic-verbix");
  EXPECT_EQ(g->ThemeManager->MustGet("classic-verbix").SceneBackdrop, (Color{1, 2, 3, 4}));
  EXPECT_EQ(g->ThemeManager->Len(), 4);
  // Not checked here: Validate reports an unknown start theme.
  EXPECT_EQ(View(*g).Theme(), "custom");
  EXPECT_TRUE(g->State.Flag("a"));
  EXPECT_TRUE(g->State.Flag("b"));
  EXPECT_FALSE(g->State.Flag("c"));
  // The image cache's placeholders default to the logical screen size.
  ASSERT_TRUE(PicturesLoaded(*g));
  EXPECT_EQ(LoadedPictures(*g).defaultW, 64);
  EXPECT_EQ(LoadedPictures(*g).defaultH, 40);
}

// Every run-time part of the record is dirtied before New, and none of it may survive. Flags set
// straight on State are lost, unlike names listed in Flags, which New applies to the fresh State.
TEST(New, ReplacesRuntimeObjects) {
  Game spec;
  spec.State.SetFlag("stale");
  spec.State.SetVar("score", 5);
  spec.Inventory.Add("key");
  spec.Input.leftPressed = true;
  spec.Input.keysPressed = {Key::F5};
  spec.Audio.musicName = "old";
  spec.SetSelectedVerb("take");
  spec.Restart();
  PutCharacter(spec, "hero", runtimeChar{});
  SceneFade(spec).active = true;

  auto g = New(std::move(spec));
  EXPECT_FALSE(g->State.Flag("stale"));
  EXPECT_TRUE(g->State.Var("score").IsNil());
  EXPECT_FALSE(g->Inventory.Has("key"));
  EXPECT_FALSE(g->Input.leftPressed);
  EXPECT_TRUE(g->Input.keysPressed.empty());
  EXPECT_TRUE(g->Audio.musicName.empty());
  // The verb chosen on the record, "take", gives way to the default, which is also the first verb
  // in the default list.
  EXPECT_EQ(View(*g).SelectedVerb(), "look");
  EXPECT_EQ(PendingChange(*g), noChange);
  EXPECT_TRUE(View(*g).Characters().empty());
  EXPECT_FALSE(View(*g).Fading());
}

TEST(Game, BuildersChain) {
  // The setters work on a bare record, before New has run. Each returns the game it was called on,
  // so the address check would fail if one returned a copy.
  Game g;
  Game& same = g.StartAt("x").OnStart("y").OnFinale("z");
  EXPECT_EQ(&same, &g);
  EXPECT_EQ(g.StartScene, "x");
  EXPECT_EQ(g.StartScript, "y");
  EXPECT_EQ(g.FinaleScript, "z");
}

TEST(Game, OnWorldStage) {
  auto g = New(Game{});
  g->StageManager->Register(Stage{.Name = "title"});
  g->StageManager->Register(Stage{.Name = "world", .World = true});
  struct Case {
    const char* stage;
    bool want;
  };
  // The answer comes from the World mark of the registered stage that has the current name. An
  // empty name and one that was never registered both give false instead of failing.
  for (const Case& c :
       {Case{"", false}, Case{"nowhere", false}, Case{"title", false}, Case{"world", true}}) {
    SetCurrentStage(*g, c.stage);
    EXPECT_EQ(g->OnWorldStage(), c.want) << c.stage;
  }
}

TEST(Game, SpeechAndRequests) {
  auto g = New(Game{});
  g->SetSpeech("cat", "Miau");
  EXPECT_TRUE(View(*g).Speaking());
  EXPECT_EQ(View(*g).Speaker(), "cat");
  EXPECT_EQ(View(*g).SpokenLine(), "Miau");
  g->ClearSpeech();
  EXPECT_FALSE(View(*g).Speaking());
  EXPECT_TRUE(View(*g).Speaker().empty());
  EXPECT_TRUE(View(*g).SpokenLine().empty());

  // The three requests share one pending record and add up: a later call leaves the fields set by
  // earlier ones alone, so the stage, the restart and the load of slot 2 are all still there
  // together.
  g->GoToStage("menu");
  g->Restart();
  g->LoadLater(2);
  EXPECT_EQ(PendingChange(*g), (pendingChange{.stage = "menu", .restart = true, .load = 2}));
  // Nothing happens before the next update.
  EXPECT_TRUE(View(*g).Stage().empty());
  // Unlike the requests above, quitting shows at once, without an update.
  g->Quit();
  EXPECT_TRUE(View(*g).Quitting());
}

TEST(Game, FlashLineResolvesAndAlwaysRestartsTheTimer) {
  auto g = New(Game{});
  // Lang and Fallback are globals shared with other tests, so their values are saved here and put
  // back at the end. The checks in between are EXPECT and not ASSERT, so a failed one does not
  // skip the restore.
  std::string oldLang = Lang, oldFallback = Fallback;
  Lang = "de";
  Fallback = "hu";
  // A value other than 2.0 is planted first, so the full time seen afterwards can only come from
  // FlashLine.
  SetFlashTimeLeft(*g, 0.5);
  g->FlashLine(Text{{"en", "Locked."}, {"hu", "Zárva."}});
  // The text has no "de" entry, so the lookup moves on to the fallback "hu". Once Lang is "en",
  // the entry for the language itself is used.
  EXPECT_EQ(View(*g).Flash(), "Zárva.");
  EXPECT_EQ(View(*g).FlashTimeLeft(), 2.0);
  Lang = "en";
  g->FlashLine(Text{{"en", "Locked."}, {"hu", "Zárva."}});
  EXPECT_EQ(View(*g).Flash(), "Locked.");
  SetFlashTimeLeft(*g, 0.1);
  // An empty text blanks the line but still restarts the timer, here from 0.1 to 2.0.
  g->FlashLine(Text{});
  EXPECT_EQ(View(*g).Flash(), "");
  EXPECT_EQ(View(*g).FlashTimeLeft(), 2.0);
  Lang = oldLang;
  Fallback = oldFallback;
}

}  // namespace
}  // namespace tolvane
