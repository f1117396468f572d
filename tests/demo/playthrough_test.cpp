// The whole story played through the mouse and the keyboard only, from the committed scripts
// tests/data/demo/beans_first.txt and mug_first.txt, on the headless loop of the play tool. What
// happened is read back from the message log, the game state and the frames.
//
// Golden frames: tests/data/demo/golden/*.png, compared exactly. When a change to the pictures,
// the font or the drawing is meant to change them, regenerate and look at every one before
// committing:
//
//   TOLVANE_UPDATE_GOLDEN=1 build/tests/demo_tests --gtest_filter='Playthrough*.Golden*'
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/content/setup.h"
#include "demo/content/widget_gamechat.h"
#include "demo_test_util.h"
#include "engine/dialog/runtime.h"

namespace bogrevar {
namespace {

using namespace tolvane;

// The game state that a save keeps, with numbers compared by value (a loaded integer reads back
// as a float).
struct Snapshot {
  std::string scene;
  std::set<std::string> flags;
  std::vector<std::string> items;
  std::string selected;
  std::map<std::string, std::string> vars;
  std::map<std::string, std::pair<double, double>> chars;
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

std::string valueKey(const Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return "s:" + *s;
  if (const auto* i = std::get_if<long long>(&v)) return "n:" + std::to_string(double(*i));
  if (const auto* d = std::get_if<double>(&v)) return "n:" + std::to_string(*d);
  if (const auto* b = std::get_if<bool>(&v)) return *b ? "b:true" : "b:false";
  return "?";
}

Snapshot snapshot(const Game& g) {
  Snapshot s;
  s.scene = g.CurrentScene();
  for (const auto& [k, on] : g.State.flags)
    if (on) s.flags.insert(k);
  s.items = g.Inventory.Items();
  s.selected = g.Inventory.Selected();
  for (const auto& [k, v] : g.State.vars) s.vars[k] = valueKey(v);
  for (const auto& [k, c] : g.chars) s.chars[k] = {c.pos.X, c.pos.Y};
  return s;
}

std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
  os << "scene " << s.scene << ", flags";
  for (const auto& f : s.flags) os << " " << f;
  os << ", items";
  for (const auto& i : s.items) os << " " << i;
  os << ", selected " << s.selected << ", vars";
  for (const auto& [k, v] : s.vars) os << " " << k << "=" << v;
  for (const auto& [k, p] : s.chars) os << ", " << k << " at " << p.first << "," << p.second;
  return os;
}

// One offer of the dialog box: the node and the texts of the choices it shows.
struct Offer {
  std::string node;
  std::vector<std::string> choices;
  friend bool operator==(const Offer&, const Offer&) = default;
};

std::ostream& operator<<(std::ostream& os, const Offer& o) {
  os << o.node << ":";
  for (const auto& c : o.choices) os << " [" << c << "]";
  return os;
}

// Appends v to seq unless it repeats the last entry: what changed, in order.
template <class T>
void noteChange(std::vector<T>& seq, const T& v) {
  if (seq.empty() || !(seq.back() == v)) seq.push_back(v);
}

struct Route {
  std::unique_ptr<Game> game;
  int ticks = 0;
  std::map<int, Image> frames;
  Image endFrame;
  std::map<int, Snapshot> snaps;
  std::vector<std::string> scenes;                    // every scene entered, in order
  std::vector<std::vector<std::string>> inventories;  // every change of the inventory
  std::vector<Offer> offers;                          // every choice list the dialog box showed
  std::map<int, std::string> flashes;                 // the flash line, at the ticks asked for
  int firstKeyTick = 0;
};

// Plays a committed script to the end card, recording along the way.
Route play(const std::string& script, const std::set<int>& frames = {},
           const std::set<int>& snapTicks = {}) {
  demotest::EnsureDemoProcess();
  // The chat's replies show in the end card's frame: the same seed gives the same picture.
  chatRandom() = Random(1);
  demotest::TempDir saves;
  Route r;
  PlayOptions opt;
  opt.frames = frames;
  opt.saveDir = saves.path();
  opt.afterTick = [&](int tick, Game& g, const Image& frame) {
    noteChange(r.scenes, g.CurrentScene());
    noteChange(r.inventories, g.Inventory.Items());
    if (!r.firstKeyTick && g.Inventory.Has("key")) r.firstKeyTick = tick;
    if (g.dialog && g.dialog->LineIdx == -1) {
      Offer o{g.dialog->Node.Name, {}};
      for (int i : offeredChoices(g, g.dialog->Node))
        o.choices.push_back(g.dialog->Node.Choices[i].Text.String());
      // What the box drew and what it offers are the same list.
      EXPECT_EQ(g.dialog->ChoiceHits.size(), o.choices.size()) << "tick " << tick;
      noteChange(r.offers, o);
    } else if (!g.dialog) {
      noteChange(r.offers, Offer{});
    }
    if (snapTicks.count(tick)) {
      r.snaps[tick] = snapshot(g);
      r.flashes[tick] = g.flash;
    }
    if (!g.endCard.empty()) r.endFrame = frame.Clone();
  };
  auto res = Play(demotest::LoadScript(script), opt);
  if (!res) {
    ADD_FAILURE() << script << ": " << res.error().Text();
    return r;
  }
  r.ticks = res->ticks;
  r.frames = std::move(res->frames);
  r.game = std::move(res->game);
  // The dialog box's record starts and ends closed; keep only the offers themselves.
  std::erase(r.offers, Offer{});
  return r;
}

int countLines(const std::string& log, const std::string& line) {
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

const std::string kHint = "response\tplayer\tA kulcs jól jöhet a szekrényhez.\n";

void expectTheEnd(const Game& g) {
  EXPECT_EQ(g.endCard, "Vége — kösz, hogy játszottál!");
  EXPECT_EQ(valueKey(g.State.Var("score")), valueKey(100));
  EXPECT_TRUE(std::holds_alternative<long long>(g.State.Var("score")));
  EXPECT_EQ(valueKey(g.State.Var("player.mood")), "s:Boldog");
  EXPECT_EQ(valueKey(g.State.Var("cat.mood")), "s:Boldog");
  EXPECT_EQ(valueKey(g.State.Var("cat.state")), "s:Várakozik");
  EXPECT_EQ(g.CurrentScene(), "kitchen");
  EXPECT_TRUE(g.Inventory.Items().empty());
  for (const char* f :
       {"key_taken", "cupboard_open", "mug_taken", "coffee_has_beans", "coffee_has_mug"}) {
    EXPECT_TRUE(g.State.Flag(f)) << f;
  }
}

TEST(Playthrough, BeansFirst) {
  Route r = play("beans_first.txt");
  ASSERT_TRUE(r.game);
  const Game& g = *r.game;
  expectTheEnd(g);
  EXPECT_TRUE(g.State.Flag("promised_coffee"));
  EXPECT_EQ(LogText(g),
            "response\tplayer\tBrr, hideg van.\n"
            "response\tplayer\tEgy kávé kéne, mielőtt szétszakad a fejem.\n"
            "action\t\t> Nézd éjjeliszekrény\n"
            "response\tplayer\tEgy rozsdás kulcs az éjjeliszekrényemen.\n"
            "action\t\t> Vedd fel éjjeliszekrény\n"
            "response\tplayer\tPont jól jöhet.\n"
            "action\t\t> Vedd fel éjjeliszekrény\n"
            "response\tplayer\tMár elvittem.\n"
            "action\t\t> Használd ajtó\n" +
                kHint +
                "action\t\t> Beszélj Cirmos\n"
                "action\t\t> Használd rozsdás kulcs ezen: szekrény\n"
                "response\tplayer\tKlikk.\n"
                "action\t\t> Beszélj Cirmos\n"
                "action\t\t> Vedd fel polc\n"
                "response\tplayer\tEgy bögre, kérem.\n"
                "action\t\t> Vedd fel polc\n"
                "response\tplayer\tTiszta már mind elfogyott.\n"
                "action\t\t> Használd őrölt kávébab ezen: kávéfőző\n"
                "response\tplayer\tBab a helyén.\n"
                "action\t\t> Használd kávéfőző\n"
                "response\tplayer\tMég hiányzik valami. Bab? Bögre?\n"
                "action\t\t> Használd kedvenc bögréje ezen: kávéfőző\n"
                "response\tplayer\tBögre a helyén.\n"
                "response\tplayer\tKészen is van!\n"
                "response\tcat\tMióóóóu. *boldog macska*\n"
                "response\tplayer\tBögrevár: megmentve.\n");
  // One hint for the one visit, although the key stayed in hand for a long while after it.
  EXPECT_EQ(countLines(LogText(g), kHint), 1);
  EXPECT_EQ(r.scenes, (std::vector<std::string>{"bedroom", "kitchen"}));
  EXPECT_EQ(r.inventories, (std::vector<std::vector<std::string>>{
                               {}, {"key"}, {"beans"}, {"beans", "mug"}, {"mug"}, {}}));
  // The key arrives after the walk to the nightstand, not at the click (tick 710).
  EXPECT_GT(r.firstKeyTick, 750);
  EXPECT_LT(r.firstKeyTick, 800);
  // The beans question only while the cupboard is closed; its answer node has one choice.
  EXPECT_EQ(r.offers,
            (std::vector<Offer>{
                {"start", {"Mindjárt megy a kávé.", "Te etted meg a babot?", "Hagyj békén."}},
                {"beans", {"Köszi."}},
                {"start", {"Mindjárt megy a kávé.", "Hagyj békén."}},
            }));
  // The line typed into the chat and the cat's answer; the chat does not touch the story.
  auto chat = std::dynamic_pointer_cast<GameChat>(g.WidgetManager->MustGet("chat"));
  ASSERT_TRUE(chat);
  ASSERT_EQ(chat->history.size(), 2u);
  EXPECT_EQ(chat->history[0].text, "Szia Cirmos!");
  EXPECT_TRUE(chat->history[0].self);
  EXPECT_NE(std::find(defaultChatReplies.begin(), defaultChatReplies.end(), chat->history[1].text),
            defaultChatReplies.end());
  EXPECT_FALSE(chat->focused) << "Escape left the box";
}

TEST(Playthrough, MugFirstWithSaveAndLoad) {
  // 2940: after F5 (tick 2900) in the bedroom; 4090: the cupboard opened since; 4150: after F9.
  Route r = play("mug_first.txt", {}, {2902, 2940, 4090, 4150});
  ASSERT_TRUE(r.game);
  const Game& g = *r.game;
  expectTheEnd(g);
  EXPECT_FALSE(g.State.Flag("promised_coffee")) << "\"Hagyj békén.\" both times";
  const std::string log = LogText(g);
  EXPECT_EQ(log,
            "response\tplayer\tBrr, hideg van.\n"
            "response\tplayer\tEgy kávé kéne, mielőtt szétszakad a fejem.\n"
            "action\t\t> Használd ajtó\n"
            "action\t\t> Használd szekrény\n"
            "response\tplayer\tZárva. Kéne egy kulcs.\n"
            "action\t\t> Nézd szekrény\n"
            "response\tplayer\tKonyhaszekrény. Zárva.\n"
            "action\t\t> Használd polc\n"
            "response\tplayer\tEgy bögre, kérem.\n"
            "action\t\t> Használd polc\n"
            "response\tplayer\tMár elvettem egyet.\n"
            "action\t\t> Használd kedvenc bögréje ezen: kávéfőző\n"
            "response\tplayer\tBögre a helyén.\n"
            "action\t\t> Használd kávéfőző\n"
            "response\tplayer\tMég hiányzik valami. Bab? Bögre?\n"
            "action\t\t> Használd ajtó\n"
            "action\t\t> Használd éjjeliszekrény\n"
            "response\tplayer\tMegvan a kulcs.\n"
            "action\t\t> Használd éjjeliszekrény\n"
            "response\tplayer\tMár elvittem a kulcsot.\n"
            "action\t\t> Nézd éjjeliszekrény\n"
            "response\tplayer\tÜres a tetején.\n"
            "action\t\t> Használd ajtó\n" +
                kHint +
                "action\t\t> Használd ajtó\n"
                "action\t\t> Használd ajtó\n" +
                kHint +
                "action\t\t> Használd szekrény\n"
                "response\tplayer\tKlikk.\n"
                "action\t\t> Használd ajtó\n" +
                kHint +
                "action\t\t> Beszélj Cirmos\n"
                "action\t\t> Használd szekrény\n"
                "response\tplayer\tKlikk.\n"
                "action\t\t> Beszélj Cirmos\n"
                "action\t\t> Használd őrölt kávébab ezen: kávéfőző\n"
                "response\tplayer\tBab a helyén.\n"
                "response\tplayer\tKészen is van!\n"
                "response\tcat\tMióóóóu. *boldog macska*\n"
                "response\tplayer\tBögrevár: megmentve.\n");
  // No hint on the first visit (no key yet); one on each later visit while holding the key
  // with the cupboard closed, the one after the load included.
  EXPECT_EQ(countLines(log, kHint), 3);
  EXPECT_EQ(r.scenes, (std::vector<std::string>{"bedroom", "kitchen", "bedroom", "kitchen",
                                                "bedroom", "kitchen", "bedroom", "kitchen"}));
  // The cupboard swaps the key for the beans within one update.
  EXPECT_EQ(r.inventories, (std::vector<std::vector<std::string>>{
                               {}, {"mug"}, {}, {"key"}, {"beans"}, {"key"}, {"beans"}, {}}));
  EXPECT_EQ(r.offers,
            (std::vector<Offer>{
                {"start", {"Mindjárt megy a kávé.", "Te etted meg a babot?", "Hagyj békén."}},
                {"start", {"Mindjárt megy a kávé.", "Hagyj békén."}},
            }));

  // F5 saved and said so; the state changed afterwards; F9 brought the saved state back.
  EXPECT_EQ(r.flashes[2902], "Mentve (F5).");
  const Snapshot saved = r.snaps[2940];
  EXPECT_EQ(saved.scene, "bedroom");
  EXPECT_EQ(saved.items, std::vector<std::string>{"key"});
  EXPECT_EQ(saved.flags, (std::set<std::string>{"key_taken", "mug_taken", "coffee_has_mug"}));
  const Snapshot changed = r.snaps[4090];
  EXPECT_EQ(changed.scene, "kitchen");
  EXPECT_TRUE(changed.flags.count("cupboard_open"));
  EXPECT_EQ(changed.items, std::vector<std::string>{"beans"});
  EXPECT_EQ(r.snaps[4150], saved) << "saved: " << saved << "\nloaded: " << r.snaps[4150];
  EXPECT_EQ(r.flashes[4150], "") << "loading clears the flash line";
}

// The checkpoints of beans_first.txt: waking up, the radial menu over the nightstand, the kitchen
// with the cat's panel and the hint, the dialog's choices, the end card.
TEST(Playthrough, GoldenFrames) {
  Route r = play("beans_first.txt", {60, 455, 1300, 1575});
  ASSERT_TRUE(r.game);
  ASSERT_EQ(r.frames.size(), 4u);
  demotest::ExpectGolden(r.frames[60], "waking_up");
  demotest::ExpectGolden(r.frames[455], "radial_menu");
  demotest::ExpectGolden(r.frames[1300], "kitchen_cat_panel");
  demotest::ExpectGolden(r.frames[1575], "dialog_choices");
  ASSERT_FALSE(r.endFrame.Empty());
  demotest::ExpectGolden(r.endFrame, "end_card");
}

}  // namespace
}  // namespace bogrevar
