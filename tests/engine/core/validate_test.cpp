/*
 * Pins what Validate reports for a badly configured game: the exact text, the exported error it
 * wraps, and which fault is named when there are several. The tables share one pattern: a row's
 * setup breaks a fresh MinimalGame, which is valid by itself, so the reported error comes from
 * that setup. Validate returns its first fault only, going from the start scene through stages,
 * scenes, scripts and the player to the theme. The last test goes through Run and shows the same
 * error coming back before the backend does an update or a draw.
 */
#include "engine/core/validate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "platform/window/headless/headless_backend.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;

TEST(ValidateTest, ExportedErrorTexts) {
  EXPECT_EQ(ErrUnknownAsset.Text(), "tolvane: unknown asset");
  EXPECT_EQ(ErrUnknownScene.Text(), "tolvane: unknown scene");
  EXPECT_EQ(ErrUnknownCharacter.Text(), "tolvane: unknown character");
  EXPECT_EQ(ErrUnknownScript.Text(), "tolvane: unknown script");
  EXPECT_EQ(ErrNoStartScene.Text(), "tolvane: StartScene not set or unknown scene");
  EXPECT_EQ(ErrNoStartStage.Text(), "tolvane: StartStage not set or unknown stage");
  // Distinct values: none is taken for another.
  const std::vector<const Error*> all = {&ErrUnknownAsset,  &ErrUnknownScene, &ErrUnknownCharacter,
                                         &ErrUnknownScript, &ErrNoStartScene, &ErrNoStartStage};
  for (size_t i = 0; i < all.size(); ++i) {
    // Is must hold on the diagonal only: a value matches itself and none of the other five.
    for (size_t j = 0; j < all.size(); ++j) EXPECT_EQ(all[i]->Is(*all[j]), i == j);
  }
}

TEST(ValidateTest, MinimalGamePasses) {
  auto g = MinimalGame();
  EXPECT_EQ(g->Validate(), std::nullopt);
}

// One broken game and the error expected from it. setup changes a fresh MinimalGame just before
// Validate runs. wraps is compared by address in the first table, so it must point at the exported
// object itself and not at a copy.
struct Case {
  std::string name;
  std::function<void(Game&)> setup;
  const Error* wraps;  // null: wraps none of the exported values
  std::string text;
};

// Validation looks for the registered name: the test that uses this passes although the path lies
// under "missing/".
void registerAsset(Game& g, const std::string& name, AssetKind kind = AssetImage) {
  g.AssetManager->Register(Asset{.Name = name, .Path = "missing/" + name, .Kind = kind});
}

// The expected text is the wrapped error's own text, a colon, then the detail with names in double
// quotes. The two theme rows have a null wraps: their text stands alone and must match none of the
// exported errors.
TEST(ValidateTest, EachCheckWithItsTextAndWrappedError) {
  const std::vector<Case> cases = {
      {"empty start scene", [](Game& g) { g.StartScene = ""; }, &ErrNoStartScene,
       "tolvane: StartScene not set or unknown scene: \"\""},
      {"unknown start scene, Hungarian name", [](Game& g) { g.StartScene = "Hálószoba"; },
       &ErrNoStartScene, "tolvane: StartScene not set or unknown scene: \"Hálószoba\""},
      {"unknown start stage", [](Game& g) { g.StartStage = "címlap"; }, &ErrNoStartStage,
       "tolvane: StartStage not set or unknown stage: \"címlap\""},
      {"empty start stage", [](Game& g) { g.StartStage = ""; }, &ErrNoStartStage,
       "tolvane: StartStage not set or unknown stage: \"\""},
      {"stage background",
       [](Game& g) { g.StageManager->Register(Stage{.Name = "title", .Background = "bg/title"}); },
       &ErrUnknownAsset, "tolvane: unknown asset: stage \"title\" background \"bg/title\""},
      {"scene background falls back to the scene name",
       [](Game& g) { g.SceneManager->Register(Scene{.Name = "bedroom"}); }, &ErrUnknownAsset,
       "tolvane: unknown asset: scene \"bedroom\" background \"bedroom\""},
      {"scene background",
       [](Game& g) { g.SceneManager->Register(Scene{.Name = "Konyha", .Background = "bg/kö"}); },
       &ErrUnknownAsset, "tolvane: unknown asset: scene \"Konyha\" background \"bg/kö\""},
      {"scene music",
       [](Game& g) {
         // "room" is an asset MinimalGame already has, so the background check passes and the
         // music is the first fault.
         g.SceneManager->Register(Scene{.Name = "hall", .Background = "room", .Music = "tune"});
       },
       &ErrUnknownAsset, "tolvane: unknown asset: scene \"hall\" music \"tune\""},
      {"scene actor",
       [](Game& g) {
         // Registering "hero" lets the first actor pass, so the error shows that the list is
         // searched past its first entry.
         g.CharacterManager->Register(Character{.Name = "hero"});
         g.SceneManager->Register(Scene{.Name = "hall",
                                        .Background = "room",
                                        .Actors = std::vector<SceneActor>{
                                            {.CharacterName = "hero"}, {.CharacterName = "Cica"}}});
       },
       &ErrUnknownCharacter, "tolvane: unknown character: scene \"hall\" actor \"Cica\""},
      {"exit target",
       [](Game& g) {
         // The first exit has an empty To and is passed over; the second names an unregistered
         // scene and is reported.
         g.SceneManager->Register(
             Scene{.Name = "hall", .Background = "room", .Exits = {Exit{}, Exit{.To = "kitchen"}}});
       },
       &ErrUnknownScene, "tolvane: unknown scene: scene \"hall\" exit to \"kitchen\""},
      {"start script", [](Game& g) { g.StartScript = "intro"; }, &ErrUnknownScript,
       "tolvane: unknown script: \"intro\""},
      {"finale script", [](Game& g) { g.FinaleScript = "győzelem"; }, &ErrUnknownScript,
       "tolvane: unknown script: \"győzelem\""},
      {"start script before finale script",
       [](Game& g) {
         g.StartScript = "a";
         g.FinaleScript = "b";
       },
       &ErrUnknownScript, "tolvane: unknown script: \"a\""},
      {"player", [](Game& g) { g.Player = "Ödön"; }, &ErrUnknownCharacter,
       "tolvane: unknown character: player \"Ödön\""},
      {"unregistered theme", [](Game& g) { g.UseTheme("neon"); }, nullptr,
       "tolvane: no active theme (got \"neon\")"},
      {"no theme", [](Game& g) { g.UseTheme(""); }, nullptr, "tolvane: no active theme (got \"\")"},
      {"quotes and escapes", [](Game& g) { g.StartScene = "a\"b\\c\n"; }, &ErrNoStartScene,
       "tolvane: StartScene not set or unknown scene: \"a\\\"b\\\\c\\n\""},
  };
  const std::vector<const Error*> exported = {&ErrUnknownAsset,     &ErrUnknownScene,
                                              &ErrUnknownCharacter, &ErrUnknownScript,
                                              &ErrNoStartScene,     &ErrNoStartStage};
  for (const auto& c : cases) {
    auto g = MinimalGame();
    c.setup(*g);
    auto err = g->Validate();
    ASSERT_TRUE(err.has_value()) << c.name;
    EXPECT_EQ(err->Text(), c.text) << c.name;
    // Tries all six errors, not just the expected one: an unknown asset must match ErrUnknownAsset
    // and fail against the other five. With a null wraps no address is equal, so six mismatches
    // are expected.
    for (const Error* e : exported) EXPECT_EQ(err->Is(*e), e == c.wraps) << c.name;
  }
}

// Each row breaks at least two things and expects the earlier check to report. Reordering the
// checks in Validate makes rows fail here even when the single checks still work.
TEST(ValidateTest, FirstFailureWins) {
  const std::vector<Case> cases = {
      {"start scene before everything",
       [](Game& g) {
         g.StartScene = "x";
         g.StartStage = "y";
         g.UseTheme("");
       },
       &ErrNoStartScene, "tolvane: StartScene not set or unknown scene: \"x\""},
      {"stages before scenes",
       [](Game& g) {
         // The scene is registered first, yet the stage is reported, so the order between kinds is
         // fixed by Validate and not by registration.
         g.SceneManager->Register(Scene{.Name = "bad"});
         g.StageManager->Register(Stage{.Name = "title", .Background = "t"});
       },
       &ErrUnknownAsset, "tolvane: unknown asset: stage \"title\" background \"t\""},
      {"scenes in registration order",
       [](Game& g) {
         // "zeta" goes in before "alpha" so that registration order and alphabetical order give
         // different answers.
         g.SceneManager->Register(Scene{.Name = "zeta", .Background = "z"});
         g.SceneManager->Register(Scene{.Name = "alpha", .Background = "a"});
       },
       &ErrUnknownAsset, "tolvane: unknown asset: scene \"zeta\" background \"z\""},
      {"background before music, actors and exits",
       [](Game& g) {
         // With no Background the scene's name is looked up as the asset, so "hall" is the missing
         // background, while "m", "c" and "nowhere" are broken too.
         g.SceneManager->Register(Scene{.Name = "hall",
                                        .Music = "m",
                                        .Exits = {Exit{.To = "nowhere"}},
                                        .Actors = std::vector<SceneActor>{{.CharacterName = "c"}}});
       },
       &ErrUnknownAsset, "tolvane: unknown asset: scene \"hall\" background \"hall\""},
      {"music before actors and exits",
       [](Game& g) {
         g.SceneManager->Register(Scene{.Name = "hall",
                                        .Background = "room",
                                        .Music = "m",
                                        .Exits = {Exit{.To = "nowhere"}},
                                        .Actors = std::vector<SceneActor>{{.CharacterName = "c"}}});
       },
       &ErrUnknownAsset, "tolvane: unknown asset: scene \"hall\" music \"m\""},
      {"actors before exits",
       [](Game& g) {
         g.SceneManager->Register(Scene{.Name = "hall",
                                        .Background = "room",
                                        .Exits = {Exit{.To = "nowhere"}},
                                        .Actors = std::vector<SceneActor>{{.CharacterName = "c"}}});
       },
       &ErrUnknownCharacter, "tolvane: unknown character: scene \"hall\" actor \"c\""},
      {"a scene's exits before the next scene",
       [](Game& g) {
         // The first scene fails only at its exit, the second already at its background. Getting
         // the exit error means one scene is finished before the next begins.
         g.SceneManager->Register(
             Scene{.Name = "hall", .Background = "room", .Exits = {Exit{.To = "nowhere"}}});
         g.SceneManager->Register(Scene{.Name = "attic"});
       },
       &ErrUnknownScene, "tolvane: unknown scene: scene \"hall\" exit to \"nowhere\""},
      {"scenes before scripts",
       [](Game& g) {
         g.SceneManager->Register(Scene{.Name = "attic"});
         g.StartScript = "s";
       },
       &ErrUnknownAsset, "tolvane: unknown asset: scene \"attic\" background \"attic\""},
      {"scripts before the player",
       [](Game& g) {
         g.FinaleScript = "s";
         g.Player = "p";
       },
       &ErrUnknownScript, "tolvane: unknown script: \"s\""},
      {"the player before the theme",
       [](Game& g) {
         // An empty theme is a fault too, so the player error shows that the theme is looked at
         // later.
         g.Player = "p";
         g.UseTheme("");
       },
       &ErrUnknownCharacter, "tolvane: unknown character: player \"p\""},
  };
  for (const auto& c : cases) {
    auto g = MinimalGame();
    c.setup(*g);
    auto err = g->Validate();
    ASSERT_TRUE(err.has_value()) << c.name;
    EXPECT_EQ(err->Text(), c.text) << c.name;
    // wraps is dereferenced without a null check, so a row in this table must name an exported
    // error; a row expecting the theme error has none and would not fit.
    EXPECT_TRUE(err->Is(*c.wraps)) << c.name;
  }
}

TEST(ValidateTest, ActorListAndThePlayer) {
  // No actor list and no player: nothing to check.
  auto g = MinimalGame();
  g->SceneManager->Register(Scene{.Name = "hall", .Background = "room"});
  EXPECT_EQ(g->Validate(), std::nullopt);

  // No actor list: the registered player alone stands there.
  g->CharacterManager->Register(Character{.Name = "hero"});
  g->Player = "hero";
  EXPECT_EQ(g->Validate(), std::nullopt);

  // An unregistered player is reported once, by the player check, not as an actor.
  g->Player = "ghost";
  auto err = g->Validate();
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text(), "tolvane: unknown character: player \"ghost\"");

  // An empty list places nobody, so it names no character.
  auto g2 = MinimalGame();
  // The optional holds a vector of length zero here, which is not the same as the unset one in the
  // first game.
  g2->SceneManager->Register(
      Scene{.Name = "hall", .Background = "room", .Actors = std::vector<SceneActor>{}});
  EXPECT_EQ(g2->Validate(), std::nullopt);
}

TEST(ValidateTest, WhatIsNotChecked) {
  auto g = MinimalGame();
  registerAsset(*g, "picture", AssetImage);
  g->SceneManager->Register(
      Scene{.Name = "hall",
            .Background = "room",
            .Music = "picture",  // an image as music passes: the kind is not checked
            .Hotspots = {Hotspot{.Name = "door", .OnUse = nullptr}},
            .Exits = {Exit{}},  // a back exit names no scene
            .Actors = std::vector<SceneActor>{}});
  // The sprite name is registered nowhere and the hotspot above has a null handler, yet validation
  // passes.
  g->CharacterManager->Register(Character{.Name = "hero", .Sprite = "no-such-asset"});
  EXPECT_EQ(g->Validate(), std::nullopt);
}

TEST(ValidateTest, StartThemeUnregistered) {
  Game cfg;
  // The theme comes from the game's configuration here rather than from UseTheme, and ends in the
  // same text.
  cfg.StartTheme = "sötét";
  auto g = MinimalGame(std::move(cfg));
  auto err = g->Validate();
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->Text(), "tolvane: no active theme (got \"sötét\")");
}

TEST(ValidateTest, RunReturnsTheErrorBeforeAnyWindowOpens) {
  HeadlessBackend backend;
  // A limit on updates, so a run that did reach the loop would still end and then fail the counts
  // below.
  backend.SetMaxUpdates(5);
  SetDefaultBackend(&backend);
  auto g = MinimalGame();
  g->SceneManager->Register(
      Scene{.Name = "hall", .Background = "room", .Exits = {Exit{.To = "kitchen"}}});
  auto err = tolvane::Run(*g);
  // Cleared before the first ASSERT, which leaves the function on failure: the default would
  // otherwise keep pointing at a local that is gone.
  SetDefaultBackend(nullptr);
  ASSERT_TRUE(err.has_value());
  EXPECT_TRUE(Is(err, ErrUnknownScene));
  EXPECT_EQ(err->Text(), "tolvane: unknown scene: scene \"hall\" exit to \"kitchen\"");
  EXPECT_EQ(backend.Updates(), 0);
  EXPECT_EQ(backend.Draws(), 0);
  EXPECT_FALSE(View(*g).Started());
  EXPECT_TRUE(View(*g).Stage().empty());
}

}  // namespace
}  // namespace tolvane
