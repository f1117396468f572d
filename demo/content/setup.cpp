#include "demo/content/setup.h"

#include "demo/content/widget_gamechat.h"
#include "demo/content/widget_title.h"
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

class OnStage : public Condition {
 public:
  explicit OnStage(std::string stage) : stage(std::move(stage)) {}
  bool Eval(Ctx& ctx) const override { return ctx.Game->CurrentStage() == stage; }

 private:
  std::string stage;
};

class GameEnded : public Condition {
 public:
  bool Eval(Ctx& ctx) const override { return View(*ctx.Game).Ended(); }
};

// The chat box, shown only in the story, not over the title.
struct WorldChat : GameChat, Gated {
  explicit WorldChat(GameChat c) : GameChat(std::move(c)) {}
  ConditionPtr VisibleWhen() const override { return std::make_shared<OnStage>("game"); }
};

// The title's choices; the end card offers the same.
std::vector<TitleMenuRow> menuRows(bool onEndCard) {
  return {{.Choice = TitleMenuNew, .Label = hu("Új reggel")},
          {.Choice = TitleMenuContinue,
           .Label = hu("Folytatás"),
           .Key = onEndCard ? tolvane::Key::F9 : tolvane::Key::Unknown},
          {.Choice = TitleMenuOptions, .Label = hu("Beállítások")},
          {.Choice = TitleMenuQuit,
           .Label = hu("Kilépés"),
           .Key = onEndCard ? tolvane::Key::Escape : tolvane::Key::Unknown}};
}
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
    {"snd/step", "assets/snd/step.ogg", AssetAudio},
    {"snd/pickup", "assets/snd/pickup.ogg", AssetAudio},
    {"snd/door", "assets/snd/door.ogg", AssetAudio},
    {"snd/cupboard", "assets/snd/cupboard.ogg", AssetAudio},
    {"snd/machine", "assets/snd/machine.ogg", AssetAudio},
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
                   .Forms = forms("Cirmost", "Cirmoson", "Cirmossal", "the cat"),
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

// The engine's four verbs, with how their lines read: "Nézd meg az ágyat", "Használd a kulcsot a
// szekrényen", "Beszélj Cirmossal".
void registerVerbs(Game& g) {
  auto t = [](const char* hu, const char* en) { return Text{{"hu", hu}, {"en", en}}; };
  g.VerbManager->Set(Verb{.Name = "look",
                          .Label = t("Nézd", "Look at"),
                          .Phrase = t("Nézd meg {obj.acc}", "Look at {obj.acc}")});
  g.VerbManager->Set(
      Verb{.Name = "use",
           .Label = t("Használd", "Use"),
           .Phrase = t("Használd {obj.acc}", "Use {obj.acc}"),
           .PhraseWith = t("Használd {item.acc} {target.sup}", "Use {item.acc} on {target.sup}")});
  g.VerbManager->Set(Verb{.Name = "talk",
                          .Label = t("Beszélj", "Talk to"),
                          .Phrase = t("Beszélj {obj.ins}", "Talk to {obj.ins}")});
  g.VerbManager->Set(Verb{.Name = "take",
                          .Label = t("Vedd", "Take"),  // the ring's room
                          .Phrase = t("Vedd fel {obj.acc}", "Take {obj.acc}")});
}

void registerUI(Game& g) {
  auto& w = *g.WidgetManager;
  // The story's widgets stay off the title.
  const ConditionPtr inWorld = std::make_shared<OnStage>("game");
  w.Register(MakeWidget(TopBar{.Name = "topbar",
                               .When = inWorld,
                               .Height = 12,
                               .ScoreVar = "score",
                               .ScoreMax = 100,
                               .TimeVar = "time"}));
  w.Register(MakeWidget(HotspotDebug{.Name = "hotspot_debug"}));
  w.Register(MakeWidget(CharacterPanel{
      .Name = "panel_cat",
      .When = inWorld,
      // Wide enough for "Állapot: Várakozik", tall enough for the title, the name and two stats.
      .Bounds = {180, 14, 138, 46},
      .Character = "cat",
      .Title = hu("MACSKA"),
      .Stats = {{hu("Állapot"), "cat.state"}, {hu("Kedv"), "cat.mood"}},
      .Portrait = "spr/cat_portrait",
  }));
  w.Register(MakeWidget(InventoryBar{.Name = "inventory",
                                     .When = inWorld,
                                     .Origin = {4, 188},
                                     .Slots = 4,
                                     .Cols = 4,
                                     .SlotSize = 10,
                                     .Gap = 1}));
  // The verbs' own labels, the words the hover line starts with.
  w.Register(MakeWidget(RadialVerbs{
      .Name = "verbs",
      .When = inWorld,
      .Trigger = MouseButtonRight,
      .Radius = 48,  // room between the lower labels, "Használd" and "Nézd"
      .HotspotOnly = true,
  }));
  w.Register(MakeWidget(SpeechBubble{
      .Name = "speech", .MaxWidth = 200, .Padding = 3, .OffsetY = 4, .FallbackY = 18}));
  w.Register(MakeWidget(DialogBox{
      .Name = "dialog", .Bounds = {0, 90, double(g.Width), 56}, .LineHeight = 12, .Padding = 6}));
  w.Register(MakeWidget(EndCard{.Name = "endcard"}));
  w.Register(MakeWidget(Cursor{.Name = "cursor"}));
  w.Register(MakeWidget(KeyPointer{.Name = "pointing"}));
  w.Register(std::make_shared<WorldChat>(Chat()));
  w.Register(MakeWidget(KeyBinding{.Name = "save_key",
                                   .When = inWorld,
                                   .Key = tolvane::Key::F5,
                                   .Do = Seq(SaveSlot(1), Flash(hu("Mentve (F5).")))}));
  w.Register(MakeWidget(KeyBinding{.Name = "load_key",
                                   .When = inWorld,
                                   .Key = tolvane::Key::F9,
                                   .Do = LoadSlot(1, Flash(hu("Betöltve (F9).")))}));
  // Flash messages and the name of what is under the pointer, bottom right: the one strip that
  // nothing else uses (the chat box ends at 186, the inventory at x 48: four slots, as the
  // player never carries more than two things, leave the line room in every language). On its
  // own panel, so the floor's pattern never muddles it.
  w.Register(MakeWidget(StatusLine{.Name = "status",
                                   .When = And(inWorld, std::make_shared<FeedbackCurrent>()),
                                   .Y = 186,
                                   .Align = AlignRight,
                                   .Panel = true}));
  w.Register(MakeWidget(TitleMenu{.Name = "title",
                                  .When = std::make_shared<OnStage>("title"),
                                  .WorldStage = "game",
                                  .Heading = hu("Bögrevár — egy reggel, egy kávé"),
                                  .Rows = menuRows(false),
                                  .Top = 96}));
  // Below the end text, with what the morning came to.
  w.Register(MakeWidget(TitleMenu{.Name = "endmenu",
                                  .When = std::make_shared<GameEnded>(),
                                  .WorldStage = "game",
                                  .Stats = {{.Line = hu("Pontszám: %s/100"), .Var = "score"},
                                            {.Line = hu("Idő: %s perc"), .Var = "minutes"}},
                                  .Rows = menuRows(true),
                                  .Top = 106,
                                  .Backing = false,
                                  .Awake = true}));
}

std::unique_ptr<Game> Build() {
  auto g = New({.Title = "Bögrevár",
                .Width = 320,
                .Height = 200,
                .StartStage = "title",
                .StartScene = "bedroom",
                .StartScript = "intro",
                .StartTheme = "bogrevar",
                .Player = "player",  // so an item looked at in the inventory is described by him
                .MaxLogLines = 64,
                .WalkOnClick = true});
  g->ThemeManager->Register(BogrevarTheme);
  for (const Asset& a : Assets) g->AssetManager->Register(a);
  // The rooms' tunes blend into each other, and step aside for what happens.
  g->Audio.SetMix({.CrossFade = 1.5, .Duck = 0.45});
  Character player = Player();
  player.StepSound = "snd/step";  // a footfall every half walk cycle; the cat's paws are silent
  player.StepEvery = 0.3;
  g->CharacterManager->Register(player);
  g->CharacterManager->Register(Cat());
  g->ItemManager->Register(Key());
  g->ItemManager->Register(Beans());
  g->ItemManager->Register(Mug());
  g->DialogManager->Register(CatMorning());
  g->ScriptManager->Register(IntroScript());
  g->ScriptManager->Register(VictoryScript());
  g->SceneManager->Register(Bedroom());
  g->SceneManager->Register(Kitchen());
  g->StageManager->Register(
      Stage{.Name = "title", .Title = hu("Bögrevár"), .Background = "bg/bedroom"});
  g->StageManager->Register(Stage{.Name = "game", .World = true});
  registerVerbs(*g);
  registerUI(*g);
  // The initial variables are set by the intro script's first steps (see script_intro.cpp).
  return g;
}

}  // namespace bogrevar
