// The demo's story scripts (tests/data/demo/*.play, which CTest also plays through the program
// with their own expectations), watched from inside: what a script cannot say. The whole message
// log with nothing extra (one hint per visit), every choice list the dialog box offered, the chat
// box's history, and a load that brings back exactly the state the save wrote.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "demo/content/setup.h"
#include "demo/content/widget_gamechat.h"
#include "demo_test_util.h"
#include "engine/core/view.h"
#include "engine/core/world.h"
#include "engine/dialog/runtime.h"
#include "engine/play/outputs.h"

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
  if (const auto* t = std::get_if<Text>(&v)) return "t:" + t->String();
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
  for (const std::string& name : View(g).Characters()) {
    const Point at = *View(g).CharacterAt(name);
    s.chars[name] = {at.X, at.Y};
  }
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
  long long ticks = 0;
  std::vector<std::string> scenes;                    // every scene entered, in order
  std::vector<std::vector<std::string>> inventories;  // every change of the inventory
  std::vector<Offer> offers;                          // every choice list the dialog box showed
  std::vector<Snapshot> saved;                        // the state at each "Mentve (F5)."
  std::vector<Snapshot> loaded;                       // the state just after each load
  std::vector<std::string> flashAtLoad;
};

// Plays a committed script with the player the program uses, recording along the way.
Route play(const std::string& script) {
  demotest::EnsureDemoProcess();
  Route r;
  PlayOptions opt;
  opt.scriptName = script;
  opt.baseDir = demotest::kData;
  std::string lastFlash;
  bool wasOpen = false;
  opt.afterUpdate = [&](long long tick, Game& g) {
    // The title before the morning has no scene.
    if (!g.CurrentScene().empty()) noteChange(r.scenes, g.CurrentScene());
    noteChange(r.inventories, g.Inventory.Items());
    if (View(g).DialogOpen() && View(g).DialogLine() == -1) {
      Offer o{View(g).DialogNode(), View(g).OfferedChoiceTexts()};
      noteChange(r.offers, o);
    } else if (!View(g).DialogOpen()) {
      noteChange(r.offers, Offer{});
    }
    if (View(g).Flash() == "Mentve (F5)." && lastFlash != View(g).Flash())
      r.saved.push_back(snapshot(g));
    lastFlash = View(g).Flash();
    // Only a load closes the cupboard again.
    const bool open = g.State.Flag("cupboard_open");
    if (wasOpen && !open) {
      r.loaded.push_back(snapshot(g));
      r.flashAtLoad.push_back(View(g).Flash());
    }
    wasOpen = open;
    (void)tick;
  };
  PlayResult res = Play(
      demotest::LoadScript(script), [] { return Build(); }, opt);
  for (const std::string& f : res.failures) ADD_FAILURE() << f;
  r.ticks = res.ticks;
  r.game = std::move(res.game);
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

// score: 100 with the promise to the cat, 90 without.
void expectTheEnd(const Game& g, int score) {
  EXPECT_EQ(View(g).EndCard(), "Vége — kösz, hogy játszottál!");
  EXPECT_EQ(valueKey(g.State.Var("score")), valueKey(score));
  EXPECT_TRUE(std::holds_alternative<long long>(g.State.Var("score")));
  EXPECT_EQ(valueKey(g.State.Var("player.mood")), "t:Boldog");
  EXPECT_EQ(valueKey(g.State.Var("cat.mood")), "t:Boldog");
  EXPECT_EQ(valueKey(g.State.Var("cat.state")), "t:Dorombol");
  EXPECT_EQ(g.CurrentScene(), "kitchen");
  EXPECT_TRUE(g.Inventory.Items().empty());
  for (const char* f :
       {"key_taken", "cupboard_open", "mug_taken", "coffee_has_beans", "coffee_has_mug"}) {
    EXPECT_TRUE(g.State.Flag(f)) << f;
  }
}

TEST(Playthrough, BeansFirst) {
  Route r = play("beans_first.play");
  ASSERT_TRUE(r.game);
  const Game& g = *r.game;
  expectTheEnd(g, 100);
  EXPECT_TRUE(g.State.Flag("promised_coffee"));
  EXPECT_EQ(LogText(g),
            "response\tplayer\tBrr, hideg van.\n"
            "response\tplayer\tEgy kávé kéne, mielőtt szétszakad a fejem.\n"
            "action\t\t> Nézd meg az éjjeliszekrényt\n"
            "response\tplayer\tEgy rozsdás kulcs az éjjeliszekrényemen.\n"
            "action\t\t> Vedd fel az éjjeliszekrényt\n"
            "response\tplayer\tPont jól jöhet.\n"
            "action\t\t> Vedd fel az éjjeliszekrényt\n"
            "response\tplayer\tMár elvittem.\n"
            "action\t\t> Használd az ajtót\n" +
                kHint +
                "action\t\t> Beszélj Cirmossal\n"
                "action\t\t> Használd a kulcsot a szekrényen\n"
                "response\tplayer\tKlikk! A kulcs elfordul, az ajtó kinyílik.\n"
                "response\tplayer\tEgy zacskó kávébab. Pont, ami kell.\n"
                "action\t\t> Beszélj Cirmossal\n"
                "action\t\t> Vedd fel a polcot\n"
                "response\tplayer\tLevettem a kedvenc bögrémet.\n"
                "action\t\t> Vedd fel a polcot\n"
                "response\tplayer\tTiszta már mind elfogyott.\n"
                "action\t\t> Használd a babot a kávéfőzőn\n"
                "response\tplayer\tBab a helyén.\n"
                "response\tplayer\tMár csak egy dolog hiányzik.\n"
                "action\t\t> Használd a kávéfőzőt\n"
                "response\tplayer\tMég hiányzik valami. Bab? Bögre?\n"
                "action\t\t> Használd a bögrét a kávéfőzőn\n"
                "response\tplayer\tBögre a helyén.\n"
                "response\tplayer\tKészen is van!\n"
                "response\tcat\tMióóóóu. *boldog macska*\n"
                "response\tplayer\tBögrevár: megmentve.\n");
  // One hint for the one visit, although the key stayed in hand for a long while after it.
  EXPECT_EQ(countLines(LogText(g), kHint), 1);
  EXPECT_EQ(r.scenes, (std::vector<std::string>{"bedroom", "kitchen"}));
  EXPECT_EQ(r.inventories, (std::vector<std::vector<std::string>>{
                               {}, {"key"}, {"beans"}, {"beans", "mug"}, {"mug"}, {}}));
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
  // Typed in the kitchen with the beans in the machine and the mug still in hand: the cat
  // answers about the mug.
  EXPECT_THAT((std::vector<std::string>{"A bögrét a gép alá!", "Mire vársz? Bögre a gépbe."}),
              testing::Contains(chat->history[1].text));
  EXPECT_FALSE(chat->focused) << "Escape left the box";
}

TEST(Playthrough, MugFirstWithSaveAndLoad) {
  Route r = play("mug_first.play");
  ASSERT_TRUE(r.game);
  const Game& g = *r.game;
  expectTheEnd(g, 90);
  EXPECT_FALSE(g.State.Flag("promised_coffee")) << "\"Hagyj békén.\" both times";
  const std::string log = LogText(g);
  EXPECT_EQ(log,
            "response\tplayer\tBrr, hideg van.\n"
            "response\tplayer\tEgy kávé kéne, mielőtt szétszakad a fejem.\n"
            "action\t\t> Használd az ajtót\n"
            "action\t\t> Használd a szekrényt\n"
            "response\tplayer\tZárva. Kéne egy kulcs.\n"
            "action\t\t> Nézd meg a szekrényt\n"
            "response\tplayer\tKonyhaszekrény. Zárva.\n"
            "action\t\t> Használd a polcot\n"
            "response\tplayer\tLevettem a kedvenc bögrémet.\n"
            "action\t\t> Használd a polcot\n"
            "response\tplayer\tMár elvettem egyet.\n"
            "action\t\t> Használd a bögrét a kávéfőzőn\n"
            "response\tplayer\tBögre a helyén.\n"
            "response\tplayer\tMár csak egy dolog hiányzik.\n"
            "action\t\t> Használd a kávéfőzőt\n"
            "response\tplayer\tMég hiányzik valami. Bab? Bögre?\n"
            "action\t\t> Nézd meg az ajtót\n"
            "response\tplayer\tVissza a hálóba.\n"
            "action\t\t> Használd az ajtót\n"
            "action\t\t> Használd az éjjeliszekrényt\n"
            "response\tplayer\tMegvan a kulcs.\n"
            "action\t\t> Használd az éjjeliszekrényt\n"
            "response\tplayer\tMár elvittem a kulcsot.\n"
            "action\t\t> Nézd meg az éjjeliszekrényt\n"
            "response\tplayer\tÜres a tetején.\n"
            "action\t\t> Használd az ajtót\n" +
                kHint +
                "action\t\t> Használd az ajtót\n"
                "action\t\t> Használd az ajtót\n" +
                kHint +
                "action\t\t> Használd a szekrényt\n"
                "response\tplayer\tKlikk! A kulcs elfordul, az ajtó kinyílik.\n"
                "response\tplayer\tEgy zacskó kávébab. Pont, ami kell.\n"
                "action\t\t> Használd az ajtót\n" +
                kHint +
                "action\t\t> Beszélj Cirmossal\n"
                "action\t\t> Használd a szekrényt\n"
                "response\tplayer\tKlikk! A kulcs elfordul, az ajtó kinyílik.\n"
                "response\tplayer\tEgy zacskó kávébab. Pont, ami kell.\n"
                "action\t\t> Beszélj Cirmossal\n"
                "action\t\t> Használd a babot a kávéfőzőn\n"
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

  // F5 saved (and said so) in the bedroom; F9, after the cupboard was opened, brought back
  // exactly that state and said so.
  ASSERT_EQ(r.saved.size(), 1u);
  const Snapshot& saved = r.saved[0];
  EXPECT_EQ(saved.scene, "bedroom");
  EXPECT_EQ(saved.items, std::vector<std::string>{"key"});
  EXPECT_EQ(saved.flags, (std::set<std::string>{"key_taken", "mug_taken", "coffee_has_mug"}));
  ASSERT_EQ(r.loaded.size(), 1u);
  EXPECT_EQ(r.loaded[0], saved) << "saved: " << saved << "\nloaded: " << r.loaded[0];
  EXPECT_EQ(r.flashAtLoad[0], "Betöltve (F9).") << "the load says so at once";
}

}  // namespace
}  // namespace bogrevar
