#include "demo/content/setup.h"

#include "demo/content/widget_endmenu.h"
#include "demo/content/widget_gamechat.h"
#include "engine/core/view.h"
#include "engine/widget/charpanel.h"
#include "engine/widget/cursor.h"
#include "engine/widget/dialog_box.h"
#include "engine/widget/end_card.h"
#include "engine/widget/hotspot_debug.h"
#include "engine/widget/inventory_bar.h"
#include "engine/widget/key_binding.h"
#include "engine/widget/pointing.h"
#include "engine/widget/speech_bubble.h"
#include "engine/widget/status_line.h"
#include "engine/widget/topbar.h"
#include "engine/widget/verb_radial.h"

namespace bogrevar {

using namespace tolvane;

namespace {
Color hex(const char* s) {
  return *Color::Parse(s);
}

// While a script runs the pointer's hint is the one from before it started, so only a flash
// message shows then.
class FeedbackCurrent : public Condition {
 public:
  bool Eval(Ctx& ctx) const override {
    const GameView v = View(*ctx.Game);
    return !v.ScriptRunning() || !v.Flash().empty();
  }
};
}  // namespace

const std::vector<Asset> Assets = {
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
    // The props the rooms show as the story changes them.
    {"prop/key_on_nightstand", "assets/prop/key_on_nightstand.png", AssetImage},
    {"prop/cupboard_open", "assets/prop/cupboard_open.png", AssetImage},
    {"prop/mug_on_shelf", "assets/prop/mug_on_shelf.png", AssetImage},
    {"prop/mug_in_machine", "assets/prop/mug_in_machine.png", AssetImage},
    {"prop/beans_in_machine", "assets/prop/beans_in_machine.png", AssetImage},
    {"prop/steam", "assets/prop/steam.png", AssetImage},
};

const Theme BogrevarTheme = {
    .Name = "bogrevar",
    .PanelBG = hex("1e1612ff"),
    .StatusText = hex("f5e6c8ff"),
    .FlashText = hex("ffc86eff"),
    .VerbButtonBG = hex("3c281eff"),
    .VerbButtonSelectedBG = hex("b46e32ff"),
    .VerbButtonText = hex("fff0d7ff"),
    .InventorySlotBG = hex("2d2019ff"),
    .InventorySlotSelectedBG = hex("b46e32ff"),
    .SpeechBubbleBG = hex("140e0ad7"),
    .SpeechDefaultText = hex("fff0d7ff"),
    .DialogBG = hex("19120ef5"),
    .DialogBorder = hex("b46e32ff"),
    .DialogChoiceBG = hex("2d1e16ff"),
    .DialogChoiceHover = hex("5f3c23ff"),
    .DialogSpeaker = hex("ffc86eff"),
    .DialogText = hex("fff0d7ff"),
    .EndCardBG = hex("0a0604eb"),
    .EndCardText = hex("ffc86eff"),
    .CursorColor = hex("ffe6b4ff"),
    .HotspotOutline = hex("ffc86ec8"),
    .SceneBackdrop = hex("140e0aff"),
    .TopBarBG = hex("120c08ff"),
    .TopBarText = hex("ffe6c8ff"),
    .TopBarAccent = hex("ffc86eff"),
    .ChatLogBG = hex("120c08eb"),
    .ChatLogPrompt = hex("ffc86eff"),
    .ChatLogResponse = hex("fff0d7ff"),
    .ChatLogSystem = hex("a08264ff"),
    .CharacterPanelBG = hex("0f0a06b4"),
    .CharacterPanelBorder = hex("b46e32ff"),
    .CharacterPanelTitle = hex("ffc86eff"),
};

namespace {

// The player's sheet (tools/scenepaint): 28 x 62 frames blown up four times, the front in the
// first row, the back in the second, the right side in the third; the left is the right mirrored.
AnimationClip playerClip(std::initializer_list<std::pair<int, int>> cells, double frameTime) {
  AnimationClip clip{.FrameTime = frameTime, .Loop = true};
  for (const auto& [col, row] : cells) {
    clip.Frames.push_back(Rectangle{col * 112.0, row * 248.0, 112, 248});
  }
  return clip;
}

}  // namespace

Character Player() {
  return Character{
      .Name = "player",
      .Sprite = "spr/player",
      .Animations =
          {
              // Standing, he blinks now and then.
              {"idle_down",
               playerClip({{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}}, 0.5)},
              {"idle_up", playerClip({{0, 1}}, 1)},
              {"idle_right", playerClip({{0, 2}}, 1)},
              {"walk_down", playerClip({{4, 0}, {0, 0}, {5, 0}, {0, 0}}, 0.15)},
              {"walk_up", playerClip({{1, 1}, {0, 1}, {2, 1}, {0, 1}}, 0.15)},
              {"walk_right", playerClip({{1, 2}, {2, 2}, {3, 2}, {2, 2}}, 0.15)},
              {"talk", playerClip({{2, 0}, {3, 0}}, 0.15)},
              {"talk_right", playerClip({{4, 2}, {0, 2}}, 0.15)},
              {"talk_up", playerClip({{3, 1}, {0, 1}}, 0.15)},
          },
      .Speed = 80,
      .SpeechColor = hex("ffe6a0ff"),
      .W = 28,
      .H = 62,
      .MirrorLeft = true};
}

namespace {

// The cat's sheet (tools/scenepaint): 34 x 20 frames blown up four times, facing left in the
// first row and right in the second.
AnimationClip catClip(std::initializer_list<int> cols, int row, double frameTime) {
  AnimationClip clip{.FrameTime = frameTime, .Loop = true};
  for (int col : cols) clip.Frames.push_back(Rectangle{col * 136.0, row * 80.0, 136, 80});
  return clip;
}

}  // namespace

Character Cat() {
  // Named as the chat calls it, in the panel and the dialog too. The player walks up to its left
  // before looking at it or talking to it, so at rest it faces left, towards him.
  std::unordered_map<std::string, AnimationClip> clips;
  for (const auto& [suffix, row] : {std::pair{"", 0}, {"_right", 1}}) {
    // It flicks its tail and blinks now and then.
    clips["idle" + std::string(suffix)] = catClip({0, 0, 0, 1, 0, 0, 2, 0, 1}, row, 0.4);
    clips["walk" + std::string(suffix)] = catClip({3, 4, 5, 6}, row, 0.18);
    clips["talk" + std::string(suffix)] = catClip({7, 0}, row, 0.15);
  }
  return Character{.Name = "cat",
                   .Label = hu("Cirmos"),
                   .Sprite = "spr/cat",
                   .Animations = std::move(clips),
                   .Speed = 40,
                   .SpeechColor = hex("c8c8ffff"),
                   .W = 34,
                   .H = 20,
                   .Hotspot = MakeHotspot({.OnLook = say("Cirmos, a házikedvencem."),
                                           .OnTalk = RunDialog("cat_morning"),
                                           .WalkTo = Point{-32, 3},
                                           .Face = FacingRight})};
}

void registerUI(Game& g) {
  auto& w = *g.WidgetManager;
  w.Register(MakeWidget(TopBar{
      .Name = "topbar", .Height = 12, .ScoreVar = "score", .ScoreMax = 100, .TimeVar = "time"}));
  w.Register(MakeWidget(HotspotDebug{.Name = "hotspot_debug"}));
  w.Register(MakeWidget(CharacterPanel{
      .Name = "panel_cat",
      // Wide enough for "Állapot: Várakozik", tall enough for the title, the name and two stats.
      .Bounds = {180, 14, 138, 46},
      .Character = "cat",
      .Title = hu("MACSKA"),
      .Stats = {{hu("Állapot"), "cat.state"}, {hu("Kedv"), "cat.mood"}},
      .Portrait = "spr/cat_portrait",
  }));
  w.Register(MakeWidget(InventoryBar{
      .Name = "inventory", .Origin = {4, 188}, .Slots = 4, .Cols = 4, .SlotSize = 10, .Gap = 1}));
  w.Register(MakeWidget(RadialVerbs{
      .Name = "verbs",
      .Trigger = MouseButtonRight,
      .Radius = 44,  // room between the upper labels, "Szól" and "Vedd"
      .HotspotOnly = true,
      .Labels =
          {{"look", hu("Néz")}, {"use", hu("Tedd")}, {"talk", hu("Szól")}, {"take", hu("Vedd")}},
  }));
  w.Register(MakeWidget(SpeechBubble{
      .Name = "speech", .MaxWidth = 200, .Padding = 3, .OffsetY = 4, .FallbackY = 18}));
  w.Register(MakeWidget(DialogBox{
      .Name = "dialog", .Bounds = {0, 90, double(g.Width), 56}, .LineHeight = 12, .Padding = 6}));
  w.Register(MakeWidget(EndCard{.Name = "endcard"}));
  w.Register(MakeWidget(Cursor{.Name = "cursor"}));
  w.Register(MakeWidget(KeyPointer{.Name = "pointing"}));
  w.Register(std::make_shared<GameChat>(Chat()));
  w.Register(MakeWidget(KeyBinding{.Name = "save_key",
                                   .Key = tolvane::Key::F5,
                                   .Do = Seq(SaveSlot(1), Flash(hu("Mentve (F5).")))}));
  w.Register(
      MakeWidget(KeyBinding{.Name = "load_key", .Key = tolvane::Key::F9, .Do = LoadSlot(1)}));
  // Flash messages and the name of what is under the pointer, bottom right: the one strip that
  // nothing else uses (the chat box ends at 186, the inventory at x 48: four slots, as the
  // player never carries more than two things, leave the line room in every language).
  w.Register(MakeWidget(StatusLine{.Name = "status",
                                   .When = std::make_shared<FeedbackCurrent>(),
                                   .Y = 186,
                                   .Align = AlignRight}));
  w.Register(MakeWidget(EndMenu{.Name = "endmenu"}));
}

std::unique_ptr<Game> Build() {
  auto g = New({.Title = "Bögrevár",
                .Width = 320,
                .Height = 200,
                .StartStage = "game",
                .StartScene = "bedroom",
                .StartScript = "intro",
                .StartTheme = "bogrevar",
                .Player = "player",  // so an item looked at in the inventory is described by him
                .MaxLogLines = 64,
                .WalkOnClick = true});
  g->ThemeManager->Register(BogrevarTheme);
  for (const Asset& a : Assets) g->AssetManager->Register(a);
  g->CharacterManager->Register(Player());
  g->CharacterManager->Register(Cat());
  g->ItemManager->Register(Key());
  g->ItemManager->Register(Beans());
  g->ItemManager->Register(Mug());
  g->DialogManager->Register(CatMorning());
  g->ScriptManager->Register(IntroScript());
  g->ScriptManager->Register(VictoryScript());
  g->SceneManager->Register(Bedroom());
  g->SceneManager->Register(Kitchen());
  g->StageManager->Register(Stage{.Name = "game", .World = true});
  registerUI(*g);
  // The initial variables are set by the intro script's first steps (see script_intro.cpp).
  return g;
}

}  // namespace bogrevar
