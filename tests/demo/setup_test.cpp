// Bögrevár as Build makes it: the configuration, the assets and the embedded pictures, the twelve
// widgets with their settings, validation, the window, the variables of the first frame, the keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "demo/content/setup.h"
#include "demo/content/widget_gamechat.h"
#include "demo_test_util.h"
#include "engine/asset/manager.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "platform/audio/audio.h"
#include "support/game_fixture.h"
#include "tests/support/internals.h"

using tolvane::testsupport::LoadedPictures;

namespace tolvane::embedded {
// Checks the game that Build makes in two ways. Some tests read its managers and widget records
// without running it. The others run it, through a Harness that steps it update by update or
// through the headless backend, and then look at variables, View and drawn pixels. Small helpers
// turn variables into text that shows their type and hand out references to the live widget
// records. The tests that run the game start from BuildInWorld, and those about keys and clicks
// step past the intro first, because a running script changes what a key does.
const EmbeddedTree& bogrevarAssets();
}

namespace bogrevar {
namespace {

using namespace tolvane;
using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::MouseAt;
using testsupport::RightClickAt;

// Parse's result is dereferenced without a check, so pass only literals that parse. The ones here
// have eight hex digits, alpha last: "ffc86eff" is fully opaque.
Color hex(const char* s) {
  return *Color::Parse(s);
}

// Puts the stored type before the value, so a comparison fails when a variable keeps its value but
// changes its type: the number 0 gives "int 0" as an integer and "float 0.000000" as a double. A
// plain string comes back without a prefix, which tells "Álmos" from the Text "text Álmos".
std::string valueText(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<long long>(&v)) return "int " + std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return "float " + std::to_string(*d);
  if (const auto* t = std::get_if<Text>(&v)) return "text " + t->String();
  return "other";
}

// Gives the record inside the named widget, not a copy, so a reference taken once shows later
// changes and must not outlive the game. With the wrong type the test is marked as failed but goes
// on with a shared default record, so T needs a default constructor and the checks that follow may
// fail too.
template <class T>
const T& widget(Game& g, const std::string& name) {
  auto w = std::dynamic_pointer_cast<WidgetOf<T>>(g.WidgetManager->MustGet(name));
  if (!w) ADD_FAILURE() << name << " has another type";
  static T none;
  return w ? w->record() : none;
}

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override { demotest::EnsureDemoProcess(); }
};

TEST_F(SetupTest, ConfigurationLeavesEverythingElseAtTheDefaults) {
  auto g = Build();
  EXPECT_EQ(g->Title, "Bögrevár");
  EXPECT_EQ(g->Width, 320);
  EXPECT_EQ(g->Height, 200);
  EXPECT_EQ(g->StartStage, "title");
  EXPECT_EQ(g->StartScene, "bedroom");
  EXPECT_EQ(g->StartScript, "intro");
  EXPECT_EQ(g->StartTheme, "bogrevar");
  EXPECT_EQ(g->MaxLogLines, 64);
  EXPECT_EQ(g->Player, "player") << "the inventory's descriptions are his lines";
  EXPECT_EQ(g->WindowScale, 0);
  EXPECT_EQ(g->SaveDir, "");
  EXPECT_TRUE(g->Flags.empty());
  EXPECT_EQ(g->FinaleScript, "");
  EXPECT_FALSE(g->UseWithFail);
  // An ASSERT, so that the MustGet calls below are reached only when both stages exist.
  ASSERT_EQ(g->StageManager->Names(), (std::vector<std::string>{"title", "game"}));
  const Stage title = g->StageManager->MustGet("title");
  EXPECT_FALSE(title.World);
  EXPECT_EQ(title.Background, "bg/bedroom");
  const Stage st = g->StageManager->MustGet("game");
  EXPECT_TRUE(st.World);
  EXPECT_FALSE(st.OnEnter);
  EXPECT_FALSE(st.OnLeave);
  EXPECT_EQ(st.Background, "");
  EXPECT_TRUE(st.Title.Empty());
}

TEST_F(SetupTest, ContentIsRegisteredInOrder) {
  auto g = Build();
  EXPECT_EQ(g->CharacterManager->Names(), (std::vector<std::string>{"player", "cat"}));
  EXPECT_EQ(g->ItemManager->Names(), (std::vector<std::string>{"key", "beans", "mug"}));
  EXPECT_EQ(g->DialogManager->Names(), std::vector<std::string>{"cat_morning"});
  EXPECT_EQ(g->ScriptManager->Names(), (std::vector<std::string>{"intro", "victory"}));
  EXPECT_EQ(g->SceneManager->Names(), (std::vector<std::string>{"bedroom", "kitchen"}));
  EXPECT_TRUE(g->ThemeManager->Has("bogrevar"));

  // The order counts as well as the content, because the loop below compares entry by entry. A new
  // asset needs its line here at the place where it is registered.
  const std::vector<Asset> want = {
      {"bg/bedroom", "assets/bg/bedroom.png", AssetImage},
      {"bg/kitchen", "assets/bg/kitchen.png", AssetImage},
      {"spr/key", "assets/spr/key.png", AssetImage},
      {"spr/beans", "assets/spr/beans.png", AssetImage},
      {"spr/mug", "assets/spr/mug.png", AssetImage},
      {"spr/player", "assets/spr/player.png", AssetImage},
      {"spr/cat", "assets/spr/cat.png", AssetImage},
      {"spr/cat_portrait", "assets/spr/cat_portrait.png", AssetImage},
      {"mus/wakeup", "assets/mus/wakeup.ogg", AssetAudio},
      {"mus/calm", "assets/mus/calm.ogg", AssetAudio},
      {"snd/coffee_done", "assets/snd/coffee_done.ogg", AssetAudio},
      {"snd/step", "assets/snd/step.ogg", AssetAudio},
      {"snd/pickup", "assets/snd/pickup.ogg", AssetAudio},
      {"snd/door", "assets/snd/door.ogg", AssetAudio},
      {"snd/cupboard", "assets/snd/cupboard.ogg", AssetAudio},
      {"snd/machine", "assets/snd/machine.ogg", AssetAudio},
      {"prop/key_on_nightstand", "assets/prop/key_on_nightstand.png", AssetImage},
      {"prop/cupboard_open", "assets/prop/cupboard_open.png", AssetImage},
      {"prop/mug_on_shelf", "assets/prop/mug_on_shelf.png", AssetImage},
      {"prop/mug_in_machine", "assets/prop/mug_in_machine.png", AssetImage},
      {"prop/beans_in_machine", "assets/prop/beans_in_machine.png", AssetImage},
      {"prop/steam", "assets/prop/steam.png", AssetImage},
  };
  auto got = g->AssetManager->All();
  // Must stop the test on a mismatch: the loop runs over want's indexes and would read past the
  // end of a shorter got.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].Name, want[i].Name) << i;
    EXPECT_EQ(got[i].Path, want[i].Path) << i;
    EXPECT_EQ(got[i].Kind, want[i].Kind) << i;
  }
}

// Both lists are sorted and compared whole, so it fails in either direction: for an asset that was
// not embedded, for an embedded file that nobody registered, and for a path that appears twice in
// one list only.
TEST_F(SetupTest, EveryAssetIsEmbedded) {
  std::vector<std::string> paths;
  for (const EmbeddedFile& f : embedded::bogrevarAssets().Files()) paths.emplace_back(f.Path);
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> want;
  for (const Asset& a : Assets) want.push_back(a.Path);
  // Beside the assets, the translations read at start.
  want.emplace_back("assets/lang/en.po");
  std::sort(want.begin(), want.end());
  EXPECT_EQ(paths, want);

  auto g = Build();
  for (const Asset& a : Assets) {
    if (a.Kind != AssetImage) continue;
    const Image& img = LoadedPictures(*g).image(*g->AssetManager, a.Name);
    EXPECT_GT(img.Width(), 0) << a.Name;
    EXPECT_FALSE(LoadedPictures(*g).isPlaceholder(a.Name)) << a.Name;
  }
  // The backgrounds are opaque; the player stands on a transparent background.
  for (const char* name : {"bg/bedroom", "bg/kitchen"}) {
    const Image& img = LoadedPictures(*g).image(*g->AssetManager, name);
    // Every seventh pixel each way is enough of a sample: a 320 by 200 picture gives 46 columns
    // and 29 rows, 1334 checks. ASSERT ends the test at the first transparent one instead of
    // reporting hundreds.
    for (int y = 0; y < img.Height(); y += 7)
      for (int x = 0; x < img.Width(); x += 7) ASSERT_EQ(img.At(x, y).A, 255) << name;
  }
  EXPECT_EQ(LoadedPictures(*g).image(*g->AssetManager, "spr/player").At(0, 0).A, 0);
  // The music and the effects decode: a few hundred kilobytes of Ogg Vorbis in all; each room's
  // tune has two sections, half a minute at least.
  AudioContext* ctx = AudioContext::Current();
  // A context that already exists in the process is used again; one is created only when there is
  // none.
  if (!ctx) {
    auto made = AudioContext::Create(48000);
    ASSERT_TRUE(made.ok()) << "no audio context (SDL_AUDIODRIVER=dummy gives one)";
    ctx = *made;
  }
  size_t audioBytes = 0;
  for (const EmbeddedFile& f : embedded::bogrevarAssets().Files()) {
    const std::string path(f.Path);
    // The length check has to come first. For a path of three characters size() - 4 would wrap
    // round to a huge position and substr would throw.
    if (path.size() > 4 && path.substr(path.size() - 4) == ".ogg") {
      // Counts the compressed bytes as embedded, not the decoded ones; the limits after the loop
      // are about the size of the program.
      audioBytes += f.Data.size();
      auto pcm = ctx->DecodeBytes(path, {f.Data.begin(), f.Data.end()}, 48000);
      ASSERT_TRUE(pcm.ok()) << path;
      if (path.rfind("assets/mus/", 0) == 0) {
        // Decoded sound takes four bytes per sample frame at 48000 frames a second, so half a
        // minute is 30 * 48000 * 4 = 5,760,000 bytes.
        EXPECT_GE(pcm->size(), 30 * 48000u * 4) << path << " lasts half a minute";
      } else {
        // One second is 192,000 bytes, so a fifth of a second is 38,400.
        EXPECT_GT(pcm->size(), 48000u * 4 / 5) << path << " lasts more than a fifth of a second";
      }
    }
  }
  EXPECT_GT(audioBytes, 50000u);
  EXPECT_LT(audioBytes, 600000u);
}

TEST_F(SetupTest, ValidationPasses) {
  auto g = Build();
  auto err = g->Validate();
  // The message is built only when the expectation fails, so err is not dereferenced when it is
  // empty.
  EXPECT_FALSE(err) << err->Text();
}

TEST_F(SetupTest, WidgetsInRegistrationOrder) {
  auto g = Build();
  // The whole list is compared, so a widget that is added, removed or moved in Build fails here
  // until the list follows.
  EXPECT_EQ(g->WidgetManager->Names(),
            (std::vector<std::string>{"topbar", "hotspot_debug", "panel_cat", "inventory", "verbs",
                                      "speech", "dialog", "endcard", "cursor", "pointing", "chat",
                                      "save_key", "load_key", "status", "title", "endmenu"}));
}

TEST_F(SetupTest, WidgetSettings) {
  auto g = Build();
  Game& game = *g;
  // Kept for the last check of this test: reading the settings and asking for labels must leave
  // the global language as it was. It is taken after Build, so a change made by Build itself does
  // not show.
  const std::string oldLang = Lang;

  const TopBar& top = widget<TopBar>(game, "topbar");
  EXPECT_EQ(top.Height, 12);
  EXPECT_EQ(top.ScoreVar, "score");
  EXPECT_EQ(top.ScoreMax, 100);
  EXPECT_EQ(top.TimeVar, "time");
  // This and the score label are left empty, yet the first frame's test reads "Hálószoba" and
  // "Pont: 0/100" from the same bar, so those words do not come from these settings.
  EXPECT_TRUE(top.LeftText.Empty());
  EXPECT_TRUE(top.ScoreLabel.Empty());
  EXPECT_EQ(top.NoteVar, "");

  const HotspotDebug& dbg = widget<HotspotDebug>(game, "hotspot_debug");
  EXPECT_FALSE(dbg.Enabled);
  EXPECT_EQ(dbg.ToggleKey, Key::A) << "unset, so F1";

  const CharacterPanel& panel = widget<CharacterPanel>(game, "panel_cat");
  EXPECT_EQ(panel.Bounds, (Rectangle{180, 14, 138, 46}));
  EXPECT_EQ(panel.Character, "cat");
  EXPECT_EQ(panel.Title, hu("MACSKA"));
  // Stops the test before the two indexed reads below if the panel has fewer rows.
  ASSERT_EQ(panel.Stats.size(), 2u);
  EXPECT_EQ(panel.Stats[0].Label, hu("Állapot"));
  EXPECT_EQ(panel.Stats[0].VarKey, "cat.state");
  EXPECT_EQ(panel.Stats[1].Label, hu("Kedv"));
  EXPECT_EQ(panel.Stats[1].VarKey, "cat.mood");

  const InventoryBar& inv = widget<InventoryBar>(game, "inventory");
  EXPECT_EQ(inv.Origin, (Point{4, 188}));
  // As many slots as columns makes a single row. Slots 10 high from y 188 end at 198, inside the
  // 200 of the screen.
  EXPECT_EQ(inv.Slots, 4);
  EXPECT_EQ(inv.Cols, 4);
  EXPECT_EQ(inv.SlotSize, 10);
  EXPECT_EQ(inv.Gap, 1);
  EXPECT_FALSE(inv.PanelBG);

  const RadialVerbs& verbs = widget<RadialVerbs>(game, "verbs");
  EXPECT_EQ(verbs.Trigger, MouseButtonRight);
  EXPECT_EQ(verbs.Radius, 48);
  EXPECT_TRUE(verbs.HotspotOnly);
  EXPECT_FALSE(verbs.AlwaysVisible);
  // The ring shows the verbs' own labels, the words the hover line starts with.
  EXPECT_TRUE(verbs.Labels.empty());
  EXPECT_EQ(verbs.labelFor(game, "look"), "Nézd");
  EXPECT_EQ(verbs.labelFor(game, "use"), "Használd");
  EXPECT_EQ(verbs.labelFor(game, "talk"), "Beszélj");
  EXPECT_EQ(verbs.labelFor(game, "take"), "Vedd");

  const SpeechBubble& speech = widget<SpeechBubble>(game, "speech");
  EXPECT_EQ(speech.MaxWidth, 200);
  EXPECT_EQ(speech.Padding, 3);
  EXPECT_EQ(speech.OffsetY, 4);
  EXPECT_EQ(speech.FallbackY, 18);

  const DialogBox& dialog = widget<DialogBox>(game, "dialog");
  EXPECT_EQ(dialog.Bounds, (Rectangle{0, 90, 320, 56}));
  EXPECT_EQ(dialog.LineHeight, 12);
  EXPECT_EQ(dialog.Padding, 6);

  (void)widget<EndCard>(game, "endcard");
  (void)widget<Cursor>(game, "cursor");

  // The chat is a widget class of its own and not a record in a WidgetOf, so it is cast directly
  // instead of going through widget().
  auto chat = std::dynamic_pointer_cast<GameChat>(game.WidgetManager->MustGet("chat"));
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->Name, "chat");
  // The chat takes y 148 to 185. That leaves two rows free below the dialog box, which ends at 90
  // + 56 = 146, and two above the inventory at 188.
  EXPECT_EQ(chat->Bounds, (Rectangle{2, 148, 280, 38}));
  EXPECT_EQ(chat->LineHeight, 9);
  EXPECT_EQ(chat->Padding, 3);
  EXPECT_EQ(chat->InputHeight, 13);
  EXPECT_EQ(chat->BG, hex("120c08eb"));
  EXPECT_EQ(chat->Border, hex("785028ff"));
  EXPECT_EQ(chat->FocusBorder, hex("ffc86eff"));
  EXPECT_EQ(chat->InputBG, hex("1c120cf0"));
  EXPECT_EQ(chat->UserText, hex("ffdc8cff"));
  EXPECT_EQ(chat->BotText, hex("dcc8aaff"));
  EXPECT_EQ(chat->PromptText, hex("fff0d7ff"));
  EXPECT_EQ(chat->CursorColor, hex("ffe6b4ff"));
  EXPECT_EQ(chat->UserPrefix, "Te: ");
  EXPECT_EQ(chat->BotPrefix, "Cirmos: ");
  EXPECT_TRUE(chat->Replies.empty());
  EXPECT_TRUE(chat->history.empty());
  EXPECT_FALSE(chat->focused);
  EXPECT_EQ(LayerOf(*chat), LayerHUD);
  EXPECT_FALSE(WidgetAwake(*chat));
  ASSERT_NE(dynamic_cast<Gated*>(chat.get()), nullptr) << "not over the title";

  const KeyBinding& save = widget<KeyBinding>(game, "save_key");
  EXPECT_EQ(save.Key, Key::F5);
  EXPECT_FALSE(save.DuringScript);
  // Only the presence of an action is checked here; what the key does is tested with F5 and F9
  // further down.
  EXPECT_TRUE(save.Do);
  const KeyBinding& load = widget<KeyBinding>(game, "load_key");
  EXPECT_EQ(load.Key, Key::F9);
  EXPECT_FALSE(load.DuringScript);
  EXPECT_TRUE(load.Do);
  EXPECT_EQ(Lang, oldLang);
}

// The window, and the variables the first frame shows, through the headless backend as the
// program runs it.
TEST_F(SetupTest, WindowIs1280x800TitledBogrevarAndTheFirstFrameHasTheVariables) {
  // Build's own start stage is the title, which has no world; the tests that run the game use this
  // builder instead.
  auto g = demotest::BuildInWorld();
  HeadlessBackend hb;
  hb.SetMaxUpdates(2);
  std::vector<std::vector<std::string>> seen;
  Image first;
  // The callback holds references to locals of this test, which all live until Run returns. Frames
  // are numbered from 1, and the first is cloned because the reference is only good for the call.
  hb.OnFrame([&](int n, const Image& frame) {
    std::vector<std::string> vars;
    for (const char* v : {"score", "time", "player.state", "player.mood", "cat.state", "cat.mood"})
      vars.push_back(valueText(g->State.Var(v)));
    seen.push_back(vars);
    if (n == 1) first = frame.Clone();
  });
  SetDefaultBackend(&hb);
  auto err = tolvane::Run(*g);
  // The default backend is global and hb is a local, so it is taken out before the first ASSERT,
  // which could leave the test early and let the global point at a dead object.
  SetDefaultBackend(nullptr);
  ASSERT_FALSE(err) << err->Text();
  // Four times the game's 320 by 200 picture, with WindowScale left at 0.
  EXPECT_EQ(hb.Config().Width, 1280);
  EXPECT_EQ(hb.Config().Height, 800);
  EXPECT_EQ(hb.Config().Title, "Bögrevár");
  ASSERT_EQ(seen.size(), 2u);
  const std::vector<std::string> want = {"int 0",      "text Nap 1 - 07:23", "text Ébren",
                                         "text Álmos", "text Várakozik",     "text Türelmetlen"};
  EXPECT_EQ(seen[0], want);
  EXPECT_EQ(seen[1], want);
  const TopBar& top = widget<TopBar>(*g, "topbar");
  EXPECT_EQ(top.scoreText(*g), "Pont: 0/100");
  EXPECT_EQ(top.leftText(*g), "Hálószoba");
  // The top bar of the first frame shows the score in its accent colour.
  EXPECT_FALSE(demotest::ColorBox(first, hex("ffc86eff"), 100, 0, 120, 12).Empty());
}

TEST_F(SetupTest, InitialVariablesHoldAgainAfterARestart) {
  Harness h(demotest::BuildInWorld());
  h.Start();
  // Well past the intro, which changes the player's mood; without that the check after the restart
  // would prove nothing for it.
  h.Step(600);
  EXPECT_EQ(valueText(h.game().State.Var("player.mood")), "text Eltökélt");
  // Changed by the test itself, so that the restart has to undo a value the story did not set.
  h.game().State.SetVar("cat.mood", "Boldog");
  h.game().Restart();
  h.Update();
  EXPECT_EQ(valueText(h.game().State.Var("player.mood")), "text Álmos");
  EXPECT_EQ(valueText(h.game().State.Var("cat.mood")), "text Türelmetlen");
  EXPECT_EQ(valueText(h.game().State.Var("score")), "int 0");
}

// The intro lasts about 370 updates; after 450 the game is idle in the bedroom.
constexpr int kAfterIntro = 450;

TEST_F(SetupTest, F5SavesOnlyWhenIdleAndFlashesF9OnAMissingSlotChangesNothing) {
  // Declared before the harness and so destroyed after it: the directory is there as long as the
  // game that saves into it.
  demotest::TempDir dir;
  auto g = demotest::BuildInWorld();
  g->SaveDir = dir.path();
  // The game moves into the harness and g is empty from here on, so SaveDir has to be set before
  // this line.
  Harness h(std::move(g));
  h.Start();
  const std::string slot = slotPath(h.game(), 1);
  h.Step(10);
  h.Update(KeysDown({Key::F5}));  // during the intro: refused, and the player is told why
  h.Step(5);
  // The five updates since the key are more than a save needs to reach the disk, so a missing file
  // means that the save was refused and not just late.
  EXPECT_FALSE(std::filesystem::exists(slot));
  EXPECT_EQ(View(h.game()).Flash(), "Beszéd közben nem lehet menteni.");
  h.Update(KeysDown({Key::F9}));
  EXPECT_EQ(View(h.game()).Flash(), "Beszéd közben nem lehet betölteni.");

  // With the 17 updates already made this comes to 467, past the intro's end at about 370.
  h.Step(kAfterIntro);
  ASSERT_FALSE(View(h.game()).ScriptRunning()) << "the intro should be over";
  h.Update(KeysDown({Key::F9}));  // nothing saved yet
  h.Step(3);
  EXPECT_EQ(h.game().CurrentScene(), "bedroom");
  // The mood the intro leaves behind. A restart would show "Álmos" again, so the failed load
  // neither reset the game nor changed its variables.
  EXPECT_EQ(valueText(h.game().State.Var("player.mood")), "text Eltökélt");

  // The flash comes when the file is written: the save starts in the update after the key and
  // is written by the next; a second F5 meanwhile is a second save, not a refusal.
  h.Update(KeysDown({Key::F5}));
  h.Update();
  EXPECT_NE(View(h.game()).Flash(), "Mentve (F5).");
  // One update does two things here: it finishes the first save, hence the file and the flash, and
  // it takes the second key press, which then waits in the queue.
  h.Update(KeysDown({Key::F5}));
  EXPECT_TRUE(std::filesystem::exists(slot)) << slot;
  EXPECT_EQ(View(h.game()).Flash(), "Mentve (F5).");
  EXPECT_EQ(View(h.game()).Queued(), 1) << "the second save waits its turn";
  h.Step(3);
  EXPECT_EQ(View(h.game()).Flash(), "Mentve (F5).");
  EXPECT_FALSE(View(h.game()).ScriptRunning());
  EXPECT_EQ(View(h.game()).Queued(), 0);
}

TEST_F(SetupTest, F1TogglesTheHotspotOutlines) {
  Harness h(demotest::BuildInWorld());
  h.Start();
  h.Step(kAfterIntro);
  // Cloned so that the pixels can still be compared after later draws.
  Image off = h.Draw().Clone();
  h.Update(KeysDown({Key::F1}));
  EXPECT_TRUE(widget<HotspotDebug>(h.game(), "hotspot_debug").Enabled);
  Image on = h.Draw().Clone();
  // The nightstand's outline runs along its top edge (115, 80, 35, 50).
  EXPECT_NE(on.At(130, 80), off.At(130, 80));
  h.Update(KeysDown({Key::F1}));
  EXPECT_FALSE(widget<HotspotDebug>(h.game(), "hotspot_debug").Enabled);
  // Only the one pixel on the outline is compared, so other changes in the picture do not matter.
  EXPECT_EQ(h.Draw().At(130, 80), off.At(130, 80));
}

TEST_F(SetupTest, RightClickOpensTheMenuOnlyOverAHotspot) {
  Harness h(demotest::BuildInWorld());
  h.Start();
  h.Step(kAfterIntro);
  // A reference to the live record: the checks below see the state after each click without
  // fetching the widget again.
  const RadialVerbs& verbs = widget<RadialVerbs>(h.game(), "verbs");
  // The chat box ends at x 2 + 280 = 282, so x 300 misses it.
  h.Update(RightClickAt(300, 170));  // bare floor right of the chat box
  EXPECT_FALSE(verbs.visible);
  // With a radius of 48 the ring round this point covers x 12 to 108 and y 52 to 148, all on the
  // screen.
  h.Update(RightClickAt(60, 100));  // the bed
  EXPECT_TRUE(verbs.visible);
  EXPECT_EQ(verbs.center, (Point{60, 100}));
  // Has to hold before the next line reads the hotspot's name through it.
  ASSERT_TRUE(verbs.pendingHotspot(h.game()));
  EXPECT_EQ(verbs.pendingHotspot(h.game())->Name, "bed");
  h.Update(RightClickAt(60, 100));  // the trigger again closes it
  EXPECT_FALSE(verbs.visible);
}

}  // namespace
}  // namespace bogrevar
