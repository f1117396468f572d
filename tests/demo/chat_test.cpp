// The chat box: focus, typing, the history and its reply, where rows, input, cursor and
// separator are drawn, the chat's own wrapping, the reply pool and the cat's topics, scrolling
// back through the log and forgetting it on a new morning.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "demo/content/setup.h"
#include "demo/content/widget_gamechat.h"
#include "demo_test_util.h"
#include "engine/core/view.h"
#include "platform/sys/text.h"
#include "support/arrange.h"
#include "support/game_fixture.h"

namespace bogrevar {
namespace {

using namespace tolvane;
// The key, not the demo's item of that name.
using Key = tolvane::Key;
using demotest::ColorBox;
using demotest::PixelBox;

Color hex(const char* s) {
  return *Color::Parse(s);
}

bool isDefaultReply(const std::string& s) {
  return std::find(defaultChatReplies.begin(), defaultChatReplies.end(), s) !=
         defaultChatReplies.end();
}

std::vector<char32_t> cps(const std::string& s) {
  return DecodeUtf8(s);
}

// The demo's chat widget ticked and drawn by hand on a bare game.
class ChatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    demotest::EnsureDemoProcess();
    g = testsupport::MinimalGame();
    chat = Chat();
  }

  // One tick with this update's input.
  void tick(FrameInput in, double dt = frameDT) {
    g->Input.poll(in);
    UICtx ctx{.Game = g.get(), .DT = dt};
    chat.Tick(ctx);
  }
  void clickAt(int x, int y) { tick(testsupport::LeftClickAt(x, y)); }
  void keys(std::vector<Key> k, std::string typed = "") {
    FrameInput in = testsupport::KeysDown(std::move(k), 100, 165);
    in.Typed = cps(typed);
    tick(in);
  }
  void type(const std::string& s) { keys({}, s); }

  // The chat drawn over an opaque black screen.
  Image draw() {
    Image img(320, 200);
    img.Fill(Color{0, 0, 0, 255});
    UICtx ctx{.Game = g.get(), .DT = frameDT};
    chat.Draw(img, ctx);
    return img;
  }

  // Where g draws s in colour c at (0, 0): the offset of its ink from the drawing point.
  PixelBox inkAtOrigin(const std::string& s, Color c) {
    Image img(320, 40);
    img.Fill(Color{0, 0, 0, 255});
    g->DrawText(img, s, 0, 0, c);
    return ColorBox(img, c);
  }

  std::unique_ptr<Game> g;
  GameChat chat;
};

TEST_F(ChatTest, ClickInsideFocusesAndIsConsumedClickOutsideUnfocusesAndPasses) {
  struct Case {
    int x, y;
    bool inside;
  };
  // Bounds (2, 148, 280, 38): the left and top edges are inside, the right and bottom outside.
  for (Case c :
       {Case{100, 165, true}, Case{2, 148, true}, Case{281, 185, true}, Case{282, 160, false},
        Case{100, 186, false}, Case{1, 160, false}, Case{100, 147, false}}) {
    SCOPED_TRACE(testing::Message() << "click at (" << c.x << ", " << c.y << ")");
    chat.focused = !c.inside;
    clickAt(c.x, c.y);
    EXPECT_EQ(chat.focused, c.inside);
    EXPECT_EQ(g->Input.LeftClicked(), !c.inside) << "the click is consumed only inside";
    EXPECT_EQ(chat.BlocksClickAt({double(c.x), double(c.y)}), c.inside);
  }
  // A right click neither focuses nor unfocuses.
  chat.focused = true;
  tick(testsupport::RightClickAt(100, 50));
  EXPECT_TRUE(chat.focused);
  EXPECT_TRUE(g->Input.RightClicked());
}

TEST_F(ChatTest, EnterAddsTheTrimmedLineAndOneDefaultReply) {
  chat.Topics.clear();  // no topic answers: the default pool does
  clickAt(100, 165);
  type("  Szia");
  type(" cica  ");
  EXPECT_EQ(chat.buffer, cps("  Szia cica  "));
  keys({Key::Enter});
  ASSERT_EQ(chat.history.size(), 2u);
  EXPECT_EQ(chat.history[0].text, "Szia cica");
  EXPECT_TRUE(chat.history[0].self);
  EXPECT_TRUE(isDefaultReply(chat.history[1].text)) << chat.history[1].text;
  EXPECT_FALSE(chat.history[1].self);
  EXPECT_TRUE(chat.buffer.empty());
  EXPECT_TRUE(chat.focused);

  // The keypad Enter does the same; the history is only ever appended to.
  type("még egy");
  keys({Key::KPEnter});
  ASSERT_EQ(chat.history.size(), 4u);
  EXPECT_EQ(chat.history[0].text, "Szia cica");
  EXPECT_EQ(chat.history[2].text, "még egy");
  EXPECT_TRUE(chat.history[2].self);
  EXPECT_FALSE(chat.history[3].self);
}

TEST_F(ChatTest, EnterOnBlanksEmptiesTheInputAndAddsNothing) {
  clickAt(100, 165);
  for (const char* blank : {"", "   ", " \t "}) {
    SCOPED_TRACE(Quote(blank));
    type(blank);
    keys({Key::Enter});
    EXPECT_TRUE(chat.history.empty());
    EXPECT_TRUE(chat.buffer.empty());
  }
}

TEST_F(ChatTest, KeysAreReadWithoutClaimingThem) {
  clickAt(100, 165);
  type("x");
  keys({Key::Enter, Key::Backspace, Key::Escape});
  for (Key k : {Key::Enter, Key::Backspace}) {
    EXPECT_TRUE(g->Input.KeyPressed(k)) << KeyName(k);
  }
  // Escape leaves the chat and nothing else: the options screen must not open with it.
  EXPECT_FALSE(g->Input.KeyPressed(Key::Escape));
}

TEST_F(ChatTest, TypingWhileUnfocusedIsIgnored) {
  type("abc");
  keys({Key::Enter});
  EXPECT_TRUE(chat.buffer.empty());
  EXPECT_TRUE(chat.history.empty());
  // A click elsewhere in the same update as typing also drops the typing.
  chat.focused = true;
  FrameInput in = testsupport::LeftClickAt(10, 10);
  in.Typed = cps("abc");
  tick(in);
  EXPECT_FALSE(chat.focused);
  EXPECT_TRUE(chat.buffer.empty());
}

TEST_F(ChatTest, BackspaceDropsOneCodePointAndDoesNothingOnEmpty) {
  clickAt(100, 165);
  keys({Key::Backspace});
  EXPECT_TRUE(chat.buffer.empty());
  EXPECT_TRUE(chat.focused);
  type("kő");
  keys({Key::Backspace});
  EXPECT_EQ(chat.buffer, cps("k"));
  // Typed characters of the update come first, then Backspace, then Enter.
  keys({Key::Backspace, Key::Enter}, "ab");
  ASSERT_EQ(chat.history.size(), 2u);
  EXPECT_EQ(chat.history[0].text, "ka");
}

TEST_F(ChatTest, EscapeUnfocusesAndKeepsTheInput) {
  clickAt(100, 165);
  type("félkész");
  keys({Key::Escape});
  EXPECT_FALSE(chat.focused);
  EXPECT_EQ(chat.buffer, cps("félkész"));
  type("x");
  keys({Key::Enter});
  EXPECT_EQ(chat.buffer, cps("félkész"));
  EXPECT_TRUE(chat.history.empty());
  // Focus tested once per update: Enter after Escape in the same update still sends.
  clickAt(100, 165);
  keys({Key::Escape, Key::Enter});
  EXPECT_FALSE(chat.focused);
  ASSERT_EQ(chat.history.size(), 2u);
  EXPECT_EQ(chat.history[0].text, "félkész");
}

TEST_F(ChatTest, BlinkCountsEveryTickFocusedOrNot) {
  tick({}, 0.25);
  tick({}, 0.25);
  EXPECT_DOUBLE_EQ(chat.blink, 0.5);
  clickAt(100, 165);
  EXPECT_DOUBLE_EQ(chat.blink, 0.5 + frameDT);
}

TEST_F(ChatTest, DemoInstanceShowsTheLastTwoRowsAt150And159) {
  // Three entries, three rows: only the last two fit ((25 - 6) / 9 = 2).
  chat.history = {{"egy", true}, {"Aha.", false}, {"kettő", true}};
  Image img = draw();
  const Color user = hex("ffdc8cff"), bot = hex("dcc8aaff");
  PixelBox botRow = ColorBox(img, bot);
  PixelBox userRow = ColorBox(img, user);
  PixelBox botRef = inkAtOrigin("Cirmos: Aha.", bot);
  PixelBox userRef = inkAtOrigin("Te: kettő", user);
  ASSERT_FALSE(botRow.Empty());
  ASSERT_FALSE(userRow.Empty());
  EXPECT_EQ(botRow.Y0, 150 + botRef.Y0);
  EXPECT_EQ(botRow.X0, 5 + botRef.X0);
  EXPECT_EQ(botRow.X1, 5 + botRef.X1);
  EXPECT_EQ(userRow.Y0, 159 + userRef.Y0);
  EXPECT_EQ(userRow.X0, 5 + userRef.X0);
  EXPECT_EQ(userRow.X1, 5 + userRef.X1) << "the oldest line \"Te: egy\" must not be drawn";
}

TEST_F(ChatTest, LongLinesWrapIntoRowsOfTheBoxWidth) {
  // 274 pixels (280 - 2 x 3) hold 45 characters: this line takes two rows.
  const std::string line = "egy ketto harom negy ot hat het nyolc kilenc tiz tizenegy";
  chat.history = {{line, true}};
  ASSERT_EQ(chatWrap("Te: " + line, 274).size(), 2u);
  Image img = draw();
  const Color user = hex("ffdc8cff");
  const auto rows = chatWrap("Te: " + line, 274);
  PixelBox all = ColorBox(img, user);
  ASSERT_FALSE(all.Empty());
  EXPECT_EQ(all.Y0, 150 + inkAtOrigin(rows[0], user).Y0);
  EXPECT_EQ(all.Y1, 159 + inkAtOrigin(rows[1], user).Y1);
  EXPECT_EQ(all.X1, 5 + inkAtOrigin(rows[0], user).X1);
}

// The input row's inside runs from 174 to 184; the text's capitals and descenders (cell rows 3 to
// 13) fill it exactly when the cell's top is at 171.
TEST_F(ChatTest, InputLineAt171InsideItsRowSeparatorAt173InTheBorderColour) {
  chat.buffer = cps("abc");
  const Color prompt = hex("fff0d7ff"), border = hex("785028ff"), focus = hex("ffc86eff");
  for (bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    chat.focused = focused;
    chat.blink = 0.5;  // cursor hidden
    Image img = draw();
    PixelBox input = ColorBox(img, prompt);
    PixelBox ref = inkAtOrigin("> abc", prompt);
    ASSERT_FALSE(input.Empty());
    EXPECT_EQ(input.Y0, 171 + ref.Y0);
    EXPECT_EQ(input.X0, 5 + ref.X0);
    EXPECT_GT(input.Y0, 173);
    EXPECT_LT(input.Y1, 185);
    const Color edge = focused ? focus : border;
    for (int x = 2; x < 282; ++x) {
      ASSERT_EQ(img.At(x, 173), edge) << "separator at x " << x;
      ASSERT_EQ(img.At(x, 148), edge) << "top edge at x " << x;
      ASSERT_EQ(img.At(x, 185), edge) << "bottom edge at x " << x;
    }
    for (int y = 148; y < 186; ++y) {
      ASSERT_EQ(img.At(2, y), edge) << "left edge at y " << y;
      ASSERT_EQ(img.At(281, y), edge) << "right edge at y " << y;
    }
    EXPECT_NE(img.At(100, 172), edge);
    EXPECT_NE(img.At(100, 174), edge);
    EXPECT_EQ(img.At(1, 173), (Color{0, 0, 0, 255}));
    EXPECT_EQ(img.At(282, 173), (Color{0, 0, 0, 255}));
    // The input row has its own fill, different from the history's.
    EXPECT_NE(img.At(200, 180), img.At(200, 165));
  }
}

TEST_F(ChatTest, CursorSitsRightAfterAnAccentedLetterAndBlinks) {
  chat.focused = true;
  chat.buffer = cps("é");
  const Color cursor = hex("ffe6b4ff"), prompt = hex("fff0d7ff");
  Image shown = draw();
  // Three characters of 6 pixels after the input's start at x 5: a bar 1 x 10 at (23, 174),
  // the height of the glyphs inside the input row.
  EXPECT_EQ(ColorBox(shown, cursor).X0, 23);
  EXPECT_EQ(ColorBox(shown, cursor).X1, 23);
  EXPECT_EQ(ColorBox(shown, cursor).Y0, 174);
  EXPECT_EQ(ColorBox(shown, cursor).Y1, 183);
  EXPECT_LT(ColorBox(shown, prompt).X1, 23) << "the bar comes after the last glyph";

  // Shown for half a second, hidden for the next half, from a blink count of 0.
  struct Case {
    double blink;
    bool shown;
  };
  for (Case c :
       {Case{0.49, true}, Case{0.5, false}, Case{0.99, false}, Case{1.0, true}, Case{2.7, false}}) {
    chat.blink = c.blink;
    EXPECT_EQ(!ColorBox(draw(), cursor).Empty(), c.shown) << "blink " << c.blink;
  }
  chat.focused = false;
  chat.blink = 0;
  EXPECT_TRUE(ColorBox(draw(), cursor).Empty()) << "no cursor without focus";
}

TEST_F(ChatTest, EmptyBoundsDrawNothing) {
  for (Rectangle r :
       {Rectangle{2, 148, 0, 38}, Rectangle{2, 148, 280, 0}, Rectangle{2, 148, -5, 38}}) {
    chat.Bounds = r;
    chat.history = {{"x", true}};
    Image img = draw();
    SCOPED_TRACE(testing::Message() << "bounds " << r.W << " x " << r.H);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) ASSERT_EQ(img.At(x, y), (Color{0, 0, 0, 255}));
  }
}

TEST_F(ChatTest, ZeroSettingsFallBackToTheirDefaults) {
  GameChat c;
  c.Bounds = {0, 0, 100, 60};
  c.BG = hex("000000ff");
  c.Border = hex("ff0000ff");
  c.PromptText = hex("00ff00ff");
  c.UserText = hex("0000ffff");
  c.history = {{"a", true}, {"b", false}};
  Image img(320, 200);
  UICtx ctx{.Game = g.get()};
  c.Draw(img, ctx);
  // Line height 10 and input height 14: the separator at 60 - 14 = 46.
  EXPECT_EQ(img.At(50, 46), hex("ff0000ff"));
  EXPECT_NE(img.At(50, 45), hex("ff0000ff"));
  // The input text is drawn at (3, 44): 46 - 2 + (14 - 13) / 2.
  EXPECT_EQ(ColorBox(img, hex("00ff00ff")).Y0, 44 + inkAtOrigin(">", hex("00ff00ff")).Y0);
  // The player's row keeps the default prefix "Te: ", at y 3 - 1 = 2.
  EXPECT_EQ(ColorBox(img, hex("0000ffff")).Y0, 2 + inkAtOrigin("Te: a", hex("0000ffff")).Y0);
  EXPECT_EQ(ColorBox(img, hex("0000ffff")).X1, 3 + inkAtOrigin("Te: a", hex("0000ffff")).X1);
}

TEST_F(ChatTest, LongTextStaysInsideTheBox) {
  const Color prompt = hex("fff0d7ff"), user = hex("ffdc8cff"), bot = hex("dcc8aaff");
  struct Case {
    const char* what;
    std::string typed;
    std::vector<chatEntry> history;
  };
  const std::string longWord(80, 'm');
  const std::vector<Case> cases = {
      {"a long input", std::string(70, 'x'), {}},
      {"an over-long word", "", {{longWord, true}}},
      {"a long line and its reply",
       "",
       {{"ez egy nagyon hosszu sor, amely a dobozban nem fer el egyetlen sorban, ezert tobb "
         "sorba torik a vegen",
         true},
        {"Aha.", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chat.buffer = cps(c.typed);
    chat.history = c.history;
    chat.focused = true;
    chat.blink = 0;
    Image img = draw();
    for (Color col : {prompt, user, bot}) {
      PixelBox box = ColorBox(img, col);
      if (box.Empty()) continue;
      EXPECT_GT(box.X0, 2);
      EXPECT_LT(box.X1, 281);
    }
    EXPECT_LT(ColorBox(img, hex("ffe6b4ff")).X1, 281) << "the text cursor too";
  }
  // The long line's first row has scrolled away; the top row still says whose line it is.
  chat.buffer.clear();
  Image img = draw();
  PixelBox user0 = ColorBox(img, user);
  ASSERT_FALSE(user0.Empty());
  const PixelBox te = inkAtOrigin("Te: ", user);
  EXPECT_EQ(user0.X0, 5 + te.X0);
  Image prefixOnly(320, 200);
  prefixOnly.Fill(Color{0, 0, 0, 255});
  g->DrawText(prefixOnly, "Te: ", 5, 150, user);
  for (int y = 150; y < 166; ++y) {
    for (int x = 5; x < 5 + 24; ++x) {
      if (prefixOnly.At(x, y) == user) {
        ASSERT_EQ(img.At(x, y), user) << "prefix pixel " << x << "," << y;
      }
    }
  }
}

TEST(ChatText, WidthIsSixPixelsPerCodePoint) {
  EXPECT_EQ(chatTextWidth(""), 0);
  EXPECT_EQ(chatTextWidth("Hmm…"), 24);
  EXPECT_EQ(chatTextWidth("árvíztűrő"), 54);
  EXPECT_EQ(chatTextWidth("a b\n"), 24);
}

TEST(ChatText, WrapCases) {
  struct Case {
    std::string s;
    int maxPx;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"", 100, {""}},
      {"abc", 0, {"abc"}},
      {"abc def", -3, {"abc def"}},
      {"abc", 18, {"abc"}},
      {"abc def", 24, {"abc", "def"}},
      {"ab cd ef", 30, {"ab cd", "ef"}},
      // Runs of spaces stay inside a row, which may end with a space.
      {"a  b", 18, {"a ", "b"}},
      // A separator at the start is dropped; an over-long word is not split.
      {" abc", 18, {"abc"}},
      {"abcdefgh", 24, {"abcdefgh"}},
      {"ab cdefghij", 24, {"ab", "cdefghij"}},
      // Only spaces, wider than the limit: no row at all.
      {"   ", 12, {}},
      // A line break ends a row, but only when the text does not fit as a whole.
      {"ab\ncd", 100, {"ab\ncd"}},
      {"ab\ncd", 24, {"ab", "cd"}},
      {"aa bb\ncc", 30, {"aa bb", "cc"}},
      {"aa\n\nbb", 24, {"aa", "bb"}},
      // Widths count code points, not bytes.
      {"ő ű", 12, {"ő", "ű"}},
      {"ő ű", 18, {"ő ű"}},
      // Exactly 120 pixels still fit.
      {"Cirmos: Hagyj békén, álmos vagyok.", 120, {"Cirmos: Hagyj békén,", "álmos vagyok."}},
      {"Cirmos: Hagyj békén, álmos vagyok.", 114, {"Cirmos: Hagyj", "békén, álmos", "vagyok."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chatWrap(c.s, c.maxPx), c.want) << Quote(c.s) << " at " << c.maxPx;
  }
}

TEST(ChatReplies, DefaultPoolInOrder) {
  EXPECT_EQ(defaultChatReplies,
            (std::vector<std::string>{"Hmm…", "Aha.", "Mióóóu.", "Komolyan?", "Talán.",
                                      "Igen, igen.", "Hagyj békén, álmos vagyok.",
                                      "Most főzöm a kávét.", "Persze, persze."}));
}

TEST(ChatReplies, RandomReplyDrawsEveryReplyOfThePool) {
  GameChat c = Chat();
  c.random = std::make_shared<Random>(20240601);
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    std::string r = c.randomReply();
    ASSERT_TRUE(isDefaultReply(r)) << r;
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), defaultChatReplies.size());

  c.Replies = {"egy", "kettő"};
  seen.clear();
  for (int i = 0; i < 100; ++i) seen.insert(c.randomReply());
  EXPECT_EQ(seen, (std::set<std::string>{"egy", "kettő"}));

  // The same seed gives the same replies; without one, the clock's time is the seed.
  std::vector<std::string> a, b, fixedA, fixedB;
  c.random = std::make_shared<Random>(7);
  for (int i = 0; i < 20; ++i) a.push_back(c.randomReply());
  c.random = std::make_shared<Random>(7);
  for (int i = 0; i < 20; ++i) b.push_back(c.randomReply());
  EXPECT_EQ(a, b);
  LocalTime t;
  t.Year = 2000;
  FixedClock clock(t);
  GameChat d = Chat(), e = Chat();
  for (int i = 0; i < 20; ++i) fixedA.push_back(d.randomReply());
  for (int i = 0; i < 20; ++i) fixedB.push_back(e.randomReply());
  EXPECT_EQ(fixedA, fixedB);
}

// --- What the cat answers.

TEST_F(ChatTest, TheFirstTopicThatHoldsAnswersElseThePool) {
  chat.Topics = {{Flag("a"), {Text{{"hu", "A"}}}},
                 {Flag("b"), {Text{{"hu", "B1"}}, Text{{"hu", "B2"}}}},
                 {Flag("c"), {}},  // no replies: skipped
                 {nullptr, {Text{{"hu", "C"}}}}};
  struct Case {
    std::vector<std::string> flags;
    std::set<std::string> want;
  };
  for (const Case& c :
       {Case{{}, {"C"}}, Case{{"b"}, {"B1", "B2"}}, Case{{"a", "b"}, {"A"}}, Case{{"c"}, {"C"}}}) {
    SCOPED_TRACE(testing::PrintToString(c.flags));
    g->State = NewState();
    for (const std::string& f : c.flags) g->State.SetFlag(f);
    std::set<std::string> got;
    for (int i = 0; i < 60; ++i) got.insert(chat.reply(*g));
    EXPECT_EQ(got, c.want);
  }
  // Without a catch-all the pool answers once no topic holds.
  chat.Topics.pop_back();
  chat.Replies = {"R"};
  g->State = NewState();
  EXPECT_EQ(chat.reply(*g), "R");
}

// The demo's cat, by room and progress: it never answers with another room's lines, and in
// English in English.
TEST(ChatTopics, TheCatAnswersForTheRoomAndTheMorningSoFar) {
  demotest::EnsureDemoProcess();
  struct Case {
    const char* scene;
    std::vector<std::string> flags, items;
    std::set<std::string> want;
  };
  const Case cases[] = {
      {"bedroom",
       {},
       {},
       {"Mióóóu! Az éjjeliszekrényen csillog valami.", "Ne feküdj vissza! Nézz körül!",
        "A konyhában várlak. Éhes vagyok."}},
      {"bedroom",
       {"key_taken"},
       {"key"},
       {"Gyere már a konyhába!", "Innen is hallom, hogy nincs még kávé.",
        "Mióóóu. A konyhában vagyok."}},
      {"kitchen",
       {},
       {},
       {"Zárva a szekrény. Ne nézz rám.", "A kulcs? A hálóban hagytad.", "Mióóóu. Éhes vagyok."}},
      {"kitchen",
       {"key_taken"},
       {"key"},
       {"Na, nyisd már ki azt a szekrényt.", "A bab a szekrényben van."}},
      {"kitchen",
       {"key_taken", "cupboard_open"},
       {"beans"},
       {"A polcon van bögre bőven.", "Bögre nélkül folyik a kávé a pultra."}},
      {"kitchen",
       {"key_taken", "cupboard_open", "mug_taken", "coffee_has_beans"},
       {"mug"},
       {"A bögrét a gép alá!", "Mire vársz? Bögre a gépbe."}},
      {"kitchen",
       {"key_taken", "cupboard_open", "mug_taken", "coffee_has_mug"},
       {"beans"},
       {"Bab a gépbe, és kész.", "Siess, mert éhes vagyok."}},
      {"kitchen",
       {"key_taken", "cupboard_open", "mug_taken", "coffee_has_mug", "coffee_has_beans"},
       {},
       {"Végre, kávéillat!", "Most már dorombolok.", "Nekem tejet, ha kérhetem."}},
  };
  auto g = Build();
  const GameChat chat = Chat();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << " " << testing::PrintToString(c.flags));
    testsupport::SetCurrentScene(*g, c.scene);
    g->State = NewState();
    g->Inventory = NewInventory();
    for (const std::string& f : c.flags) g->State.SetFlag(f);
    for (const std::string& i : c.items) g->Inventory.Add(i);
    std::set<std::string> got;
    for (int i = 0; i < 60; ++i) got.insert(chat.reply(*g));
    EXPECT_EQ(got, c.want);
  }
  const std::string lang = Lang;
  Lang = "en";
  testsupport::SetCurrentScene(*g, "bedroom");
  g->State = NewState();
  g->State.SetFlag("key_taken");
  const std::string en = chat.reply(*g);
  GameChat typed = chat;
  typed.history = {{"Hi", true}};
  const std::string enRow = typed.rows().at(0).text;
  Lang = lang;
  EXPECT_EQ(enRow, "You: Hi");
  EXPECT_EQ(typed.rows().at(0).text, "Te: Hi");
  EXPECT_THAT((std::vector<std::string>{"Come to the kitchen, will you!",
                                        "I can hear from here there's no coffee yet.",
                                        "Meow. I'm in the kitchen."}),
              testing::Contains(en));
}

// --- Scrolling back through the log.

class ChatScrollTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    chat.Topics.clear();
    chat.Replies = {"ok"};
  }

  // The two rows shown equal those of a chat holding just these two entries: the text area
  // compared pixel for pixel (the scroll thumb's column left out).
  void expectShown(const std::string& top, bool topSelf, const std::string& bottom,
                   bool bottomSelf) {
    GameChat ref = chat;
    ref.history = {{top, topSelf}, {bottom, bottomSelf}};
    ref.scrolled = 0;
    std::swap(ref, chat);
    const Image want = draw();
    std::swap(ref, chat);
    const Image got = draw();
    int differ = 0;
    for (int y = 148; y < 171; ++y)
      for (int x = 2; x < 278; ++x) differ += !(got.At(x, y) == want.At(x, y));
    EXPECT_EQ(differ, 0) << "want " << Quote(top) << " over " << Quote(bottom);
  }
  void wheel(double dy, int x = 100, int y = 160) {
    FrameInput in = testsupport::MouseAt(x, y);
    in.WheelY = dy;
    tick(in);
  }
};

TEST_F(ChatScrollTest, KeysAndTheWheelScrollBackANewLineReturnsToTheNewest) {
  clickAt(100, 165);
  for (const char* l : {"egy", "kettő", "három"}) {
    type(l);
    keys({Key::Enter});
  }
  // Six rows: egy, ok, kettő, ok, három, ok; the box shows two.
  expectShown("három", true, "ok", false);
  keys({Key::Up});
  expectShown("ok", false, "három", true);
  EXPECT_FALSE(g->Input.KeyPressed(Key::Up)) << "a scroll key is the chat's";
  keys({Key::PageUp});
  expectShown("ok", false, "kettő", true);
  keys({Key::PageUp});  // past the oldest: stops there
  expectShown("egy", true, "ok", false);
  EXPECT_EQ(chat.scrolled, 4);
  keys({Key::Down});
  expectShown("ok", false, "kettő", true);
  keys({Key::End});
  expectShown("három", true, "ok", false);
  keys({Key::Home});
  expectShown("egy", true, "ok", false);
  keys({Key::PageDown});
  expectShown("kettő", true, "ok", false);

  // The wheel over the box, up is back, focused or not; beside the box it does nothing.
  keys({Key::Escape});
  ASSERT_FALSE(chat.focused);
  wheel(1);
  expectShown("ok", false, "kettő", true);
  wheel(1, 100, 140);
  expectShown("ok", false, "kettő", true);
  wheel(-3);
  expectShown("három", true, "ok", false);
  EXPECT_EQ(chat.scrolled, 0);

  // Scrolled back, a new line shows itself and its answer.
  wheel(2);
  clickAt(100, 165);
  type("négy");
  keys({Key::Enter});
  expectShown("négy", true, "ok", false);
}

TEST_F(ChatScrollTest, AThumbShowsWhereTheRowsShownLieOnlyWhenTheLogIsLonger) {
  auto thumb = [&] { return ColorBox(draw(), chat.Border, 278, 149, 3, 22); };
  clickAt(100, 165);
  type("egy");
  keys({Key::Enter});
  EXPECT_TRUE(thumb().Empty()) << "two rows fit";
  for (const char* l : {"kettő", "három"}) {
    type(l);
    keys({Key::Enter});
  }
  const PixelBox newest = thumb();
  ASSERT_FALSE(newest.Empty());
  EXPECT_EQ(newest.X0, 279);
  keys({Key::Home});
  const PixelBox oldest = thumb();
  ASSERT_FALSE(oldest.Empty());
  EXPECT_EQ(oldest.Y0, 151) << "at the top of the rows";
  EXPECT_GT(newest.Y0, oldest.Y0);
  EXPECT_EQ(newest.Y1 - newest.Y0, oldest.Y1 - oldest.Y0);
}

// --- A new morning.

TEST(ChatMorning, ARestartEmptiesTheLogAndNothingElseDoes) {
  demotest::EnsureDemoProcess();
  testsupport::Harness h(demotest::BuildInWorld());
  h.Start();
  h.Step(450);  // the intro over, idle in the bedroom
  auto chat = std::dynamic_pointer_cast<GameChat>(h.game().WidgetManager->MustGet("chat"));
  ASSERT_TRUE(chat);
  h.Click(100, 165, 1);
  FrameInput in = testsupport::KeysDown({Key::Enter}, 100, 165);
  in.Typed = cps("Szia");
  h.Update(in);
  ASSERT_EQ(chat->history.size(), 2u);
  // Many updates and frames keep it.
  h.Step(300);
  h.Draw();
  EXPECT_EQ(chat->history.size(), 2u);
  // A new morning: gone from the next frame on, though the intro runs and the chat is not ticked.
  chat->scrolled = 1;
  h.game().Restart();
  h.Update();
  ASSERT_TRUE(View(h.game()).ScriptRunning());
  h.Draw();
  EXPECT_TRUE(chat->history.empty());
  EXPECT_EQ(chat->scrolled, 0);
}

}  // namespace
}  // namespace bogrevar
