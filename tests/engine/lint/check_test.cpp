/*
 * Builds one small game whose names all fit together, breaks it in one place at a time, and
 * compares the findings of CheckContent with the exact text expected. Nearly every test starts
 * from a fresh CleanGame and changes a record by getting a copy, editing it and setting it back.
 * Whole lists are compared, so a surplus finding fails a test as surely as a lost one. Further
 * tests cover the --check command with its exit codes and the findings logged when a game starts.
 */
#include "engine/lint/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/commands.h"
#include "engine/core/world.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/key_binding.h"
#include "platform/sys/files.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::DebugLogScope;
using testsupport::Harness;
using testsupport::StderrCapture;

// Pictures read from the test data folder, as a game's asset tree would give them.
class CheckTest : public ::testing::Test {
 protected:
  // AssetFS is shared by the whole process. The old tree is kept and put back in TearDown, or
  // later tests would read through a pointer to a destroyed member.
  void SetUp() override {
    old = AssetFS;
    AssetFS = &tree;
  }
  void TearDown() override { AssetFS = old; }

  DiskTree tree{TOLVANE_TEST_DATA "/platform"};
  const FileTree* old = nullptr;
};

// A widget class of a game's own that tells what it holds and names.
struct Doorbell : Widget {
  ActionPtr Ring;
  std::string Owner;
  void Draw(Image&, UICtx&) override {}
  std::string GetName() const override { return "bell"; }
  void Tick(UICtx&) override {}
  // The labels given here come back in the findings: the held action is reported under Ring, and
  // the name is looked up among the characters and reported as Owner.
  void Describe(WidgetVisitor& v) const override {
    v.Input(InputOwn);
    v.Holds("Ring", Ring);
    v.Name("Owner", RefCharacter, Owner);
  }
};

// One that says nothing of itself but has a visibility gate.
struct GatedLamp : Widget, Gated {
  ConditionPtr When;
  void Draw(Image&, UICtx&) override {}
  std::string GetName() const override { return "lamp"; }
  void Tick(UICtx&) override {}
  // The check reaches this condition through Gated alone, as the widget has no Describe of its
  // own, and reports it under When.
  ConditionPtr VisibleWhen() const override { return When; }
};

// A small game with one of everything the check reads, every name right.
std::unique_ptr<Game> CleanGame() {
  auto g = New({.Width = 320,
                .Height = 200,
                .StartStage = "world",
                .StartScene = "hall",
                .StartScript = "intro",
                .Player = "hero"});
  g->AssetManager->Register({"pic", "pic.png", AssetImage});
  g->AssetManager->Register({"tune", "tone.ogg", AssetAudio});
  // The owl uses this optional asset as its sprite, and the clean game must still have no
  // findings.
  g->AssetManager->Register(
      {.Name = "later", .Path = "not-drawn-yet.png", .Kind = AssetImage, .Optional = true});
  g->StageManager->Register({.Name = "world", .World = true});
  g->CharacterManager->Register({.Name = "hero", .Sprite = "pic"});
  g->CharacterManager->Register({.Name = "owl", .Sprite = "later"});
  // Using the key on the door is the one place that sets the flag "open". The owl's first choice,
  // the door and the exit to the yard all read it, so dropping this action would add findings to
  // every test built on this game.
  g->ItemManager->Register(
      {.Name = "key", .Sprite = "pic", .OnUseWith = {{"door", Seq(SetFlag("open"))}}});
  g->DialogManager->Register(Dialog{
      .Name = "owl_talk",
      .Nodes = {{.Name = "hello",
                 .Lines = {{"owl", plain("Hoo.")}},
                 .Choices = {{.Text = plain("Why?"),
                              .Show = Not(Flag("open")),
                              .Actions = {GotoNode("why")}},
                             {.Text = plain("Bye."), .Actions = {EndDialog()}}}},
                {.Name = "why", .Choices = {{.Text = plain("Ok."), .Actions = {EndDialog()}}}}}});
  g->ScriptManager->Register({"intro", Seq(Say("hero", plain("Dark.")), PlaySound("tune"))});
  // Tests reach these hotspots by index: 0 is the drawer, 1 the owl, 2 the door. Changing their
  // order would break the wrong record in the typo cases.
  g->SceneManager->Register(Scene{
      .Name = "hall",
      .Background = "pic",
      .Music = "tune",
      .Hotspots = {{.Name = "drawer",
                    .OnTake = If(HasItem("key"), Say("hero", plain("Empty.")), Give("key")),
                    .OnUseWith = {{"key", Say("hero", plain("No."))}}},
                   {.Name = "owl", .OnTalk = RunDialog("owl_talk")},
                   {.Name = "door", .OnUse = If(Flag("open"), GoTo("yard"))}},
      .Exits = {{.To = "yard", .Needs = "open"}},
  });
  // The owl's place at 10, 10 matters to the carried hotspot test further down, which adds an
  // offset to it.
  g->SceneManager->Register(Scene{
      .Name = "yard", .Background = "pic", .Actors = std::vector<SceneActor>{{"owl", {10, 10}}}});
  return g;
}

// Findings keep the order in which the check returns them, so tests with several findings also pin
// that order.
std::vector<std::string> texts(Game& g) {
  std::vector<std::string> out;
  for (const Finding& f : CheckContent(g)) out.push_back(f.Text());
  return out;
}

TEST_F(CheckTest, ACleanGameHasNoFindings) {
  auto g = CleanGame();
  // Validation runs first, so a mistake in the sample game itself is told apart from a wrong
  // finding. The message is built only when the assertion fails, and only then is there an error
  // to take the text from.
  ASSERT_FALSE(g->Validate()) << g->Validate()->Text();
  EXPECT_EQ(texts(*g), std::vector<std::string>{});
}

// Each case breaks one name of the clean game; the check names the record it stands in.
TEST_F(CheckTest, EachTypoIsReportedWithItsRecord) {
  struct Case {
    const char* what;
    std::function<void(Game&)> typo;
    std::string want;
  };
  // MustGet is copied into a local scene, so the edit has no effect on the game until Set puts the
  // record back under its name.
  auto scene = [](Game& g, const char* name, const std::function<void(Scene&)>& f) {
    Scene s = g.SceneManager->MustGet(name);
    f(s);
    g.SceneManager->Set(s);
  };
  // The scene helper is captured by copy, while the inner lambda holds references, which is fine
  // because it runs before this call returns.
  auto hallHotspot = [scene](Game& g, int i, const std::function<void(Hotspot&)>& f) {
    scene(g, "hall", [&](Scene& s) { f(s.Hotspots[i]); });
  };
  const Case cases[] = {
      {"Give", [&](Game& g) { hallHotspot(g, 0, [](Hotspot& h) { h.OnTake = Give("kye"); }); },
       "scene \"hall\" hotspot \"drawer\" OnTake: Give: unknown item \"kye\""},
      {"TakeAway inside If",
       [&](Game& g) {
         // The finding names the hotspot, the field and the action at fault, but not the If around
         // it. The flag "open" is set elsewhere in the game, so the item stays the only fault.
         hallHotspot(g, 0, [](Hotspot& h) { h.OnLook = If(Flag("open"), TakeAway("kye")); });
       },
       "scene \"hall\" hotspot \"drawer\" OnLook: TakeAway: unknown item \"kye\""},
      {"HasItem",
       [&](Game& g) {
         // Conditions are searched too, here through a Not, and the missing branch of the If adds
         // no finding.
         hallHotspot(g, 0, [](Hotspot& h) { h.OnLook = If(Not(HasItem("kye")), nullptr); });
       },
       "scene \"hall\" hotspot \"drawer\" OnLook: HasItem: unknown item \"kye\""},
      {"hotspot use-with table",
       [&](Game& g) { hallHotspot(g, 0, [](Hotspot& h) {
                        // The handler is null, so the table's key is all there is to report.
                        h.OnUseWith = {{"kye", nullptr}};
                      }); },
       "scene \"hall\" hotspot \"drawer\" OnUseWith \"kye\": unknown item \"kye\""},
      {"item use-with table",
       [](Game& g) {
         Item k = g.ItemManager->MustGet("key");
         // The entry is added beside the one for the door. Replacing the table would also remove
         // the only SetFlag for "open" and bring further findings.
         k.OnUseWith["dor"] = nullptr;
         g.ItemManager->Set(k);
       },
       "item \"key\" OnUseWith \"dor\": no scene has a hotspot \"dor\" and no item has that name"},
      {"RunDialog",
       [&](Game& g) { hallHotspot(g, 1, [](Hotspot& h) { h.OnTalk = RunDialog("owl_tlak"); }); },
       "scene \"hall\" hotspot \"owl\" OnTalk: RunDialog: unknown dialog \"owl_tlak\""},
      {"GotoNode in a choice",
       [](Game& g) {
         Dialog d = g.DialogManager->MustGet("owl_talk");
         // The node "why" can no longer be reached after this change, yet the unknown node is the
         // only finding.
         d.Nodes[0].Choices[0].Actions = {GotoNode("hwy")};
         g.DialogManager->Set(d);
       },
       "dialog \"owl_talk\" node \"hello\" choice 0 Actions: GotoNode: unknown node \"hwy\" in "
       "dialog \"owl_talk\""},
      {"GotoNode outside any dialog",
       [&](Game& g) { hallHotspot(g, 1, [](Hotspot& h) { h.OnLook = GotoNode("hwy"); }); },
       "scene \"hall\" hotspot \"owl\" OnLook: GotoNode: unknown node \"hwy\" in any dialog"},
      {"dialog start node",
       [](Game& g) {
         Dialog d = g.DialogManager->MustGet("owl_talk");
         d.Start = "helo";
         g.DialogManager->Set(d);
       },
       "dialog \"owl_talk\": Start: unknown node \"helo\": it never opens"},
      {"Say speaker",
       [](Game& g) {
         // Set replaces the whole script, sound included. The asset "tune" is still the music of
         // the hall.
         g.ScriptManager->Set({"intro", Say("heor", plain("Dark."))});
       },
       "script \"intro\": Say: unknown speaker \"heor\""},
      {"dialog line speaker",
       [](Game& g) {
         Dialog d = g.DialogManager->MustGet("owl_talk");
         d.Nodes[0].Lines[0].Speaker = "olw";
         g.DialogManager->Set(d);
       },
       "dialog \"owl_talk\" node \"hello\" line 0: unknown speaker \"olw\""},
      {"character sprite",
       [](Game& g) {
         Character c = g.CharacterManager->MustGet("hero");
         c.Sprite = "pci";
         g.CharacterManager->Set(c);
       },
       "character \"hero\": Sprite: unknown asset \"pci\""},
      {"item sprite naming a sound",
       [](Game& g) {
         Item k = g.ItemManager->MustGet("key");
         // The asset exists but is of the wrong kind, so the finding differs from that for an
         // unknown name.
         k.Sprite = "tune";
         g.ItemManager->Set(k);
       },
       "item \"key\": Sprite: asset \"tune\" is a sound"},
      {"picture path",
       [](Game& g) {
         // Both characters' and scenes' references go by the asset's name, which is unchanged, so
         // the missing file is reported once, at the asset, and not again for each user of the
         // picture.
         g.AssetManager->Set({"pic", "pci.png", AssetImage});
       },
       "asset \"pic\": no file \"pci.png\" in the asset tree"},
      {"a file that is no picture",
       [](Game& g) {
         // Here the file is found but cannot be decoded, which gets a message of its own.
         g.AssetManager->Set({"pic", "broken.png", AssetImage});
       },
       "asset \"pic\": file \"broken.png\" is not a picture that can be read"},
      {"two hotspots with one name",
       [&](Game& g) { hallHotspot(g, 1, [](Hotspot& h) { h.Name = "drawer"; }); },
       "scene \"hall\": 2 hotspots named \"drawer\": only the first can be pointed at"},
      {"flag read, never set",
       [&](Game& g) { scene(g, "hall", [](Scene& s) { s.Exits[0].Needs = "opne"; }); },
       "scene \"hall\" exit \"exit:yard\" Needs: flag \"opne\" is read but no SetFlag or "
       "Game.Flags sets it"},
      {"prop condition",
       [&](Game& g) {
         scene(g, "hall", [](Scene& s) {
           s.Props = {{.Name = "lamp", .Picture = "pic", .When = HasItem("kye")}};
         });
       },
       "scene \"hall\" prop \"lamp\" When: HasItem: unknown item \"kye\""},
      {"GoTo", [&](Game& g) { hallHotspot(g, 2, [](Hotspot& h) { h.OnUse = GoTo("yrad"); }); },
       "scene \"hall\" hotspot \"door\" OnUse: GoTo: unknown scene \"yrad\""},
      {"RunScript",
       [](Game& g) {
         // Set takes a complete record, so the name and World are given again beside the new
         // OnEnter.
         g.StageManager->Set({.Name = "world", .World = true, .OnEnter = RunScript("intr")});
       },
       "stage \"world\" OnEnter: RunScript: unknown script \"intr\""},
      {"PlaySound",
       [](Game& g) {
         g.ScriptManager->Set({"intro", PlaySound("tuen")});
       },
       "script \"intro\": PlaySound sound: unknown asset \"tuen\""},
      {"verb handler",
       [&](Game& g) { hallHotspot(g, 0, [](Hotspot& h) {
                        // As with the use-with table, a null handler is enough, because the verb
                        // name is what gets checked.
                        h.OnVerb = {{"lok", nullptr}};
                      }); },
       "scene \"hall\" hotspot \"drawer\" OnVerb \"lok\": unknown verb \"lok\""},
      {"widget",
       [](Game& g) {
         g.WidgetManager->Register(MakeWidget(KeyBinding{.Name = "f5", .Do = Give("kye")}));
       },
       "widget \"f5\" Do: Give: unknown item \"kye\""},
      {"character panel",
       [](Game& g) {
         g.WidgetManager->Register(MakeWidget(CharacterPanel{.Name = "p", .Character = "hreo"}));
       },
       "widget \"p\": Character: unknown character \"hreo\""},
      {"action held by a game's own widget",
       [](Game& g) {
         auto bell = std::make_shared<Doorbell>();
         bell->Ring = Seq(Say("hero", plain("Ding.")), Give("kye"));
         // Owner gets a known name so that the action in Ring is the only fault. The finding also
         // shows that the search goes past the first step of the Seq.
         bell->Owner = "hero";
         g.WidgetManager->Register(bell);
       },
       "widget \"bell\" Ring: Give: unknown item \"kye\""},
      {"name given by a game's own widget",
       [](Game& g) {
         // Ring stays null here, and holding nothing must not produce a finding.
         auto bell = std::make_shared<Doorbell>();
         bell->Owner = "hreo";
         g.WidgetManager->Register(bell);
       },
       "widget \"bell\": Owner: unknown character \"hreo\""},
      {"gate of a game's own widget that says nothing else",
       [](Game& g) {
         auto lamp = std::make_shared<GatedLamp>();
         lamp->When = HasItem("kye");
         g.WidgetManager->Register(lamp);
       },
       "widget \"lamp\" When: HasItem: unknown item \"kye\""},
  };
  for (const Case& c : cases) {
    // A new game for each case keeps one typo from showing up in the next, so the list must hold
    // exactly one finding.
    auto g = CleanGame();
    c.typo(*g);
    EXPECT_EQ(texts(*g), std::vector<std::string>{c.want}) << c.what;
  }
}

TEST_F(CheckTest, AFlagIsSetByGameFlagsOrAnySetFlagAnywhere) {
  auto g = CleanGame();
  // Read in a trigger, set only by a verb's default action: still set somewhere.
  Scene s = g->SceneManager->MustGet("yard");
  s.Triggers = {{.Name = "t", .When = Flag("late")}};
  g->SceneManager->Set(s);
  // So far nothing sets "late", and the trigger's condition gives the single finding.
  EXPECT_EQ(texts(*g).size(), 1u);
  g->VerbManager->Set({.Name = "look", .Default = SetFlag("late")});
  EXPECT_EQ(texts(*g), std::vector<std::string>{});
  // Setting the verb again without a default takes the SetFlag away, so the clean result below
  // rests on Flags alone.
  g->VerbManager->Set({.Name = "look"});
  g->Flags = {"late"};
  EXPECT_EQ(texts(*g), std::vector<std::string>{});
}

TEST_F(CheckTest, CustomActionsAreOpaqueAndNotGuessedAt) {
  auto g = CleanGame();
  g->ScriptManager->Set({"intro", Seq(Custom([](Ctx& c) {
                                        c.Game->Inventory.Add("anything");
                                        return StatusDone;
                                      }),
                                      Give("kye"))});
  // The code is out of sight; the built-in action beside it is still checked.
  EXPECT_EQ(texts(*g), std::vector<std::string>{"script \"intro\": Give: unknown item \"kye\""});
}

TEST_F(CheckTest, DerivedExitsAndGameExitResponsesAreChecked) {
  auto g = CleanGame();
  g->ExitLook = [](const Exit&) { return Say("nobody", plain("A way out.")); };
  Scene s = g->SceneManager->MustGet("yard");
  // Both derived exits lead to the hall and so share the name "exit:hall". The expected list has
  // one ExitLook line for the pair, followed by one about the doubled name.
  s.Derived = [](Game&) { return std::vector<Exit>{{.To = "hall"}, {.To = "hall"}}; };
  g->SceneManager->Set(s);
  // Derived exits come from a function, so they are worked out before the check reads the scene.
  resolveDerived(*g);
  EXPECT_EQ(texts(*g),
            (std::vector<std::string>{
                "scene \"hall\" exit \"exit:yard\" ExitLook: Say: unknown speaker \"nobody\"",
                "scene \"yard\" exit \"exit:hall\" ExitLook: Say: unknown speaker \"nobody\"",
                "scene \"yard\": 2 hotspots named \"exit:hall\": only the first can be pointed at",
            }));
}

TEST_F(CheckTest, CheckCommandPrintsEveryFindingAndExitsOneOrASummaryLine) {
  CommandArgs a{.program = "game"};
  {
    testing::internal::CaptureStdout();
    // Exit code 0 stands for no findings. The summary counts what was registered: hall and yard
    // make 2 scenes, and the optional picture counts among the 3 assets. A count of 1 takes the
    // singular.
    EXPECT_EQ(CheckCommand(a, [] { return CleanGame(); }), 0);
    // One line, so a clean check is told apart from one that read nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "game --check: no problems in 2 scenes, 1 item, 1 dialog, 1 script, 3 assets\n");
  }
  // GoogleTest allows one stdout capture at a time; the earlier one was ended by reading its text.
  testing::internal::CaptureStdout();
  int rc = CheckCommand(a, [] {
    auto g = CleanGame();
    g->StartScript = "intr";  // a validation error is reported too, first
    // Both faults of the sequence are reported, in the order of its steps, and the exit code is 1
    // however many there are.
    g->ScriptManager->Set({"intro", Seq(Give("kye"), RunDialog("owl_tlak"))});
    return g;
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "tolvane: unknown script: \"intr\"\n"
            "script \"intro\": Give: unknown item \"kye\"\n"
            "script \"intro\": RunDialog: unknown dialog \"owl_tlak\"\n");
  StderrCapture err;
  // A wrong call gives exit code 2, apart from the 1 for findings, and its message goes to stderr,
  // which is why the capture is set up first.
  EXPECT_EQ(CheckCommand({.program = "game", .args = {"x"}}, [] { return CleanGame(); }), 2);
  EXPECT_NE(err.Text().find("--check takes no arguments"), std::string::npos);
}

TEST_F(CheckTest, WithTheDebugLogOnTheFindingsAreWrittenAtStartAndTheGameStillRuns) {
  auto g = CleanGame();
  g->ScriptManager->Set({"intro", Give("kye")});
  Harness h(std::move(g));
  std::string log;
  {
    // The log is on only inside this block, so the second half of the test runs with it off. The
    // captured text is copied to an outer variable to outlive the block.
    DebugLogScope on;
    StderrCapture cap;
    // Prepare reports no error although the check has a finding: at start, findings are logged but
    // do not stop the game.
    EXPECT_FALSE(h.Prepare());
    log = cap.Text();
  }
  EXPECT_NE(log.find("[tolvane] check: script \"intro\": Give: unknown item \"kye\"\n"),
            std::string::npos)
      << log;
  // Two steps are enough for the start script to run, and Give hands over the name even though no
  // such item is registered.
  h.Step(2);
  EXPECT_TRUE(h.game().Inventory.Has("kye"));

  // Off: nothing is written.
  auto q = CleanGame();
  // The same fault is put in again, so silence here comes from the log being off and not from a
  // clean game.
  q->ScriptManager->Set({"intro", Give("kye")});
  Harness quiet(std::move(q));
  StderrCapture cap;
  EXPECT_FALSE(quiet.Prepare());
  EXPECT_EQ(cap.Text().find("check:"), std::string::npos);
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// The walking, combining and clicking fields, each broken once in the clean game.
TEST_F(CheckTest, WalkToArrivalCombinationsAndCarriedHotspots) {
  struct Case {
    const char* what;
    std::function<void(Game&)> change;
    // A list rather than one text, because some cases give two findings and others show that a
    // right setting gives none.
    std::vector<std::string> want;
  };
  auto scene = [](Game& g, const char* name, const std::function<void(Scene&)>& f) {
    Scene s = g.SceneManager->MustGet(name);
    f(s);
    // The floor covers x from 0 to 320 and y from 100 to 140. It is set after the edit, and scenes
    // not passed through this helper keep no walkboxes.
    s.Walkboxes = std::vector<Polygon>{PolyRect(0, 100, 320, 40)};
    g.SceneManager->Set(s);
  };
  // Gives the owl a hotspot of its own, which goes wherever a scene places the character.
  auto owl = [](Game& g, Hotspot h) {
    Character c = g.CharacterManager->MustGet("owl");
    c.Hotspot = MakeHotspot(std::move(h));
    g.CharacterManager->Set(c);
  };
  const Case cases[] = {
      {"points on the floor",
       [&](Game& g) {
         scene(g, "hall", [](Scene& s) {
           s.Hotspots[0].WalkTo = Point{10, 120};
           s.Exits[0].WalkTo = Point{300, 139};
           // This point is the very corner of the floor and counts as inside. Arrive is measured
           // in the scene the exit leads to, so the yard is given a floor as well.
           s.Exits[0].Arrive = Point{0, 100};
         });
         scene(g, "yard", [](Scene&) {});
       },
       {}},
      {"a walk-to off the floor",
       [&](Game& g) { scene(g, "hall", [](Scene& s) {
                        // With y at 50 the point lies above the floor, which begins at 100.
                        s.Hotspots[0].WalkTo = Point{10, 50};
                      }); },
       {"scene \"hall\" hotspot \"drawer\": WalkTo (10, 50) is outside the walkboxes of scene "
        "\"hall\": the player stops short"}},
      {"an exit's walk-to and arrival",
       [&](Game& g) {
         scene(g, "hall", [](Scene& s) {
           // The two points are judged by different scenes: 300, 150 is below the hall's floor,
           // which ends at 140, and 5, 5 is above the yard's.
           s.Exits[0].WalkTo = Point{300, 150};
           s.Exits[0].Arrive = Point{5, 5};
         });
         scene(g, "yard", [](Scene&) {});
       },
       {"scene \"hall\" exit \"exit:yard\": WalkTo (300, 150) is outside the walkboxes of scene "
        "\"hall\": the player stops short",
        "scene \"hall\" exit \"exit:yard\": Arrive (5, 5) is outside the walkboxes of scene "
        "\"yard\": the player stops short"}},
      {"an item combined with an unknown one",
       [](Game& g) {
         // The mug names the key, which exists, so only the misspelt entry on the key's side is
         // reported.
         g.ItemManager->Register({.Name = "mug", .OnUseWith = {{"key", Seq()}}});
         Item k = g.ItemManager->MustGet("key");
         k.OnUseWith["mgu"] = Seq();
         k.OnUseWithAny = Give("kye");
         g.ItemManager->Set(k);
       },
       {"item \"key\" OnUseWith \"mgu\": no scene has a hotspot \"mgu\" and no item has that name",
        "item \"key\" OnUseWithAny: Give: unknown item \"kye\""}},
      {"Visited an unknown scene",
       [&](Game& g) {
         scene(g, "yard", [](Scene& s) {
           // The check looks into both sides of the Or, but a variable that nothing sets gives no
           // finding, unlike a flag.
           s.Triggers = {{.Name = "t", .When = Or(Visited("hlal"), VarAtLeast("n", 2))}};
         });
       },
       {"scene \"yard\" trigger \"t\" When: Visited: unknown scene \"hlal\""}},
      {"a carried hotspot: its handlers and its walk-to where the scene places it",
       [&](Game& g) {
         scene(g, "yard", [](Scene&) {});
         // A carried walk-to is an offset from where the scene puts the character. The owl stands
         // at 10, 10 in the yard, so 0, -20 becomes 10, -10, which is off the floor.
         owl(g, {.OnLook = Give("kye"), .WalkTo = Point{0, -20}});
       },
       {"character \"owl\" hotspot OnLook: Give: unknown item \"kye\"",
        "character \"owl\" hotspot: WalkTo (10, -10) is outside the walkboxes of scene \"yard\": "
        "the player stops short"}},
      {"a carried hotspot is a name items may use",
       [&](Game& g) {
         owl(g, {});
         Item k = g.ItemManager->MustGet("key");
         k.OnUseWith["owl"] = Seq();
         g.ItemManager->Set(k);
       },
       {}},
  };
  for (const Case& c : cases) {
    auto g = CleanGame();
    c.change(*g);
    EXPECT_EQ(texts(*g), c.want) << c.what;
  }
}

}  // namespace
}  // namespace tolvane
