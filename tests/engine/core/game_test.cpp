#include "engine/core/game.h"

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/i18n/text.h"
#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

TEST(New, EmptyRecordGetsEveryDefault) {
  auto g = New(Game{});
  ASSERT_TRUE(g->ItemManager && g->SceneManager && g->CharacterManager && g->DialogManager &&
              g->ScriptManager && g->AssetManager && g->VerbManager && g->WidgetManager &&
              g->ThemeManager && g->StageManager);
  EXPECT_EQ(g->VerbManager->Names(), (std::vector<std::string>{"look", "use", "talk", "take"}));
  EXPECT_EQ(g->ThemeManager->Len(), 4);
  EXPECT_TRUE(g->ThemeManager->Has("classic-verbix"));
  EXPECT_EQ(g->rt().activeTheme, "classic-verbix");
  EXPECT_EQ(g->rt().hud.selectedVerb, "look");
  EXPECT_EQ(g->rt().stage.pending, noChange);
  EXPECT_EQ(g->rt().stage.pending.load, -1);
  EXPECT_EQ(g->WidgetManager->Len(), 0);
  EXPECT_FALSE(g->rt().scene.transition.active);
  EXPECT_FALSE(g->rt().stage.started);
  EXPECT_TRUE(g->rt().stage.current.empty());
  EXPECT_TRUE(g->rt().scene.current.empty());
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
  spec.Flags = {"a", "b"};
  spec.VerbManager = NewManager<Verb>();
  spec.VerbManager->Register(Verb{.Name = "push"});
  spec.ThemeManager = NewManager<Theme>();
  spec.ThemeManager->Register(Theme{.Name = "classic-verbix", .SceneBackdrop = Color{1, 2, 3, 4}});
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
  EXPECT_EQ(g->rt().activeTheme, "custom");
  EXPECT_TRUE(g->State.Flag("a"));
  EXPECT_TRUE(g->State.Flag("b"));
  EXPECT_FALSE(g->State.Flag("c"));
  // The image cache's placeholders default to the logical screen size.
  ASSERT_TRUE(g->rt().draw.loaded);
  EXPECT_EQ(g->rt().draw.loaded->defaultW, 64);
  EXPECT_EQ(g->rt().draw.loaded->defaultH, 40);
}

TEST(New, ReplacesRuntimeObjects) {
  Game spec;
  spec.State.SetFlag("stale");
  spec.State.SetVar("score", 5);
  spec.Inventory.Add("key");
  spec.Input.leftPressed = true;
  spec.Input.keysPressed = {Key::F5};
  spec.Audio.musicName = "old";
  spec.rt().hud.selectedVerb = "take";
  spec.rt().stage.pending.restart = true;
  spec.rt().cast.chars["hero"] = runtimeChar{};
  spec.rt().scene.transition.active = true;

  auto g = New(std::move(spec));
  EXPECT_FALSE(g->State.Flag("stale"));
  EXPECT_TRUE(g->State.Var("score").IsNil());
  EXPECT_FALSE(g->Inventory.Has("key"));
  EXPECT_FALSE(g->Input.leftPressed);
  EXPECT_TRUE(g->Input.keysPressed.empty());
  EXPECT_TRUE(g->Audio.musicName.empty());
  EXPECT_EQ(g->rt().hud.selectedVerb, "look");
  EXPECT_EQ(g->rt().stage.pending, noChange);
  EXPECT_TRUE(g->rt().cast.chars.empty());
  EXPECT_FALSE(g->rt().scene.transition.active);
}

TEST(Game, BuildersChain) {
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
  for (const Case& c :
       {Case{"", false}, Case{"nowhere", false}, Case{"title", false}, Case{"world", true}}) {
    g->rt().stage.current = c.stage;
    EXPECT_EQ(g->OnWorldStage(), c.want) << c.stage;
  }
}

TEST(Game, SpeechAndRequests) {
  auto g = New(Game{});
  g->SetSpeech("cat", "Miau");
  EXPECT_TRUE(g->rt().hud.speech.Active);
  EXPECT_EQ(g->rt().hud.speech.Speaker, "cat");
  EXPECT_EQ(g->rt().hud.speech.Text, "Miau");
  g->ClearSpeech();
  EXPECT_FALSE(g->rt().hud.speech.Active);
  EXPECT_TRUE(g->rt().hud.speech.Speaker.empty());
  EXPECT_TRUE(g->rt().hud.speech.Text.empty());

  g->GoToStage("menu");
  g->Restart();
  g->LoadLater(2);
  EXPECT_EQ(g->rt().stage.pending, (pendingChange{.stage = "menu", .restart = true, .load = 2}));
  // Nothing happens before the next update.
  EXPECT_TRUE(g->rt().stage.current.empty());
  g->Quit();
  EXPECT_TRUE(g->rt().stage.quitting);
}

TEST(Game, FlashLineResolvesAndAlwaysRestartsTheTimer) {
  auto g = New(Game{});
  std::string oldLang = Lang, oldFallback = Fallback;
  Lang = "de";
  Fallback = "hu";
  g->rt().hud.flashTimer = 0.5;
  g->FlashLine(Text{{"en", "Locked."}, {"hu", "Zárva."}});
  EXPECT_EQ(g->rt().hud.flash, "Zárva.");
  EXPECT_EQ(g->rt().hud.flashTimer, 2.0);
  Lang = "en";
  g->FlashLine(Text{{"en", "Locked."}, {"hu", "Zárva."}});
  EXPECT_EQ(g->rt().hud.flash, "Locked.");
  g->rt().hud.flashTimer = 0.1;
  g->FlashLine(Text{});
  EXPECT_EQ(g->rt().hud.flash, "");
  EXPECT_EQ(g->rt().hud.flashTimer, 2.0);
  Lang = oldLang;
  Fallback = oldFallback;
}

}  // namespace
}  // namespace tolvane
