/*
 * Checks how the end card breaks its text into lines, paints it and answers input. The wrapping
 * test calls EndCard::Lines directly, while the drawing tests set rt().hud.endCard by hand and
 * compare the card's picture with one painted from the same theme, so no script has to run. The
 * input test takes the full path: Ended builds a game whose start room shows the end at once, and
 * a trace shared with that game counts the starts. Quitting then shows as the error an update
 * returns, and restarting as a second entry in the trace.
 */
#include "engine/widget/end_card.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/view.h"
#include "engine/i18n/font.h"
#include "engine/script/actions.h"
#include "engine/widget/default_ui.h"
#include "engine/widget/widget_test_util.h"
#include "platform/sys/error.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::Harness;
using testsupport::KeysDown;
using testsupport::LeftClickAt;
using testsupport::MinimalGame;
using testsupport::RightClickAt;
using widgettest::DrawAlone;
using widgettest::LangScope;
using widgettest::Painted;
using widgettest::SameImage;

TEST(EndCardLines, WrapsWhatDoesNotFitAndKeepsLineBreaks) {
  const std::string longLine =
      "The coffee is ready, the cat is fed and the morning is saved at last, well done";
  // If the font ever became narrow enough for this line to fit in 320 pixels, the wrapping cases
  // below would prove nothing, so the test stops here.
  ASSERT_GT(TextWidth(longLine), 320);
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  for (const Case& c : {
           Case{"The end", {"The end"}},
           // Exactly the screen's width stays one line, edge to edge as before.
           Case{std::string(53, 'x'), {std::string(53, 'x')}},
           Case{"a\nb", {"a", "b"}},
           Case{"a\n\nb", {"a", "", "b"}},
           Case{longLine,
                {"The coffee is ready, the cat is fed and the",
                 "morning is saved at last, well done"}},
           Case{"Thanks!\n" + longLine,
                {"Thanks!", "The coffee is ready, the cat is fed and the",
                 "morning is saved at last, well done"}},
       }) {
    SCOPED_TRACE(c.text);
    const std::vector<std::string> lines = EndCard::Lines(c.text, 320);
    EXPECT_EQ(lines, c.want);
    for (const std::string& l : lines) EXPECT_LE(TextWidth(l), 320) << l;
  }
  // Text that fits 320 pixels stays whole, but text that must wrap is filled only to 304. At about
  // 6 pixels a character, the 43 characters up to "and the" take some 258 pixels; with " morning"
  // they would be 51 characters and about 306 pixels, which fits the screen but not the narrower
  // limit, so the word moves down.
  for (const std::string& l : EndCard::Lines(longLine, 320)) EXPECT_LE(TextWidth(l), 304) << l;
}

TEST(EndCard, LongLineDrawnInsideTheScreenCentredLineByLine) {
  auto g = MinimalGame();
  EndCard card{.Name = "endcard"};
  g->rt().hud.endCard = "Bye\nThe coffee is ready, the cat is fed and the morning is saved at last";
  const Theme th = g->Theme();
  const std::vector<std::string> lines = EndCard::Lines(g->rt().hud.endCard, 320);
  // "Bye" is one line and the sentence after the break wraps into two. The count must hold before
  // the loop below indexes lines[0] to lines[2].
  ASSERT_EQ(lines.size(), 3u);
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(0, 0, 320, 200, *th.EndCardBG);
    for (int i = 0; i < 3; ++i) {
      // Lines are 16 pixels apart and the block is centred as a whole: a single line sits at y 92,
      // so three start at 92 - 16 = 76.
      g->DrawText(img, lines[i], (320 - TextWidth(lines[i])) / 2, 76 + 16 * i, th.EndCardText);
    }
  });
  const Image got = DrawAlone(*g, card);
  EXPECT_TRUE(SameImage(got, expected));
  // Nothing of the text is cut at either edge: the outer columns hold only the fill.
  Image fill(320, 200);
  fill.FillRect(0, 0, 320, 200, *th.EndCardBG);
  // Wrapped lines of at most 304 pixels leave at least (320 - 304) / 2 = 8 free on either side, so
  // the four outermost columns must be untouched.
  for (int y = 0; y < 200; ++y) {
    for (int x : {0, 1, 2, 3, 316, 317, 318, 319}) ASSERT_EQ(got.At(x, y), fill.At(x, y));
  }
}

// A running game whose start sequence ends it at once, with the given end card; the trace
// records every start.
std::unique_ptr<Harness> Ended(EndCard card, const testsupport::Trace& starts) {
  auto g = MinimalGame();
  // The room is changed in a local copy, so it has to be put back with Set, and that before Start
  // enters it.
  Scene room = g->SceneManager->MustGet(testsupport::kStartRoom);
  room.OnEnter = Seq({testsupport::TraceAction(starts, "start"), ShowEnd(plain("The end"))});
  g->SceneManager->Set(room);
  g->WidgetManager->Register(MakeWidget(std::move(card)));
  auto h = std::make_unique<Harness>(std::move(g));
  h->Start();
  // The end is shown by the room's enter script, which needs some updates to run before the game
  // counts as ended.
  h->Step(5);
  return h;
}

TEST(EndCard, EscapeAndClickDoWhatItOffers) {
  struct Case {
    const char* what;
    EndCardOffer offer;
    FrameInput in;
    bool quits, restarts;
  };
  for (const Case& c : {
           Case{"quit by Escape", EndCardOffersQuit, KeysDown({Key::Escape}), true, false},
           Case{"quit by a click", EndCardOffersQuit, LeftClickAt(10, 10), true, false},
           Case{"right click: nothing", EndCardOffersQuit, RightClickAt(10, 10), false, false},
           Case{"restart by a click", EndCardOffersRestart, LeftClickAt(300, 190), false, true},
           Case{"restart by Escape", EndCardOffersRestart, KeysDown({Key::Escape}), false, true},
           Case{"nothing offered", EndCardOffersNothing, LeftClickAt(10, 10), false, false},
           Case{"nothing offered, Escape", EndCardOffersNothing, KeysDown({Key::Escape}), false,
                false},
       }) {
    SCOPED_TRACE(c.what);
    const testsupport::Trace starts = testsupport::NewTrace();
    std::unique_ptr<Harness> held = Ended(EndCard{.Name = "endcard", .Offer = c.offer}, starts);
    Harness& h = *held;
    ASSERT_TRUE(View(h.game()).Ended());
    // One start is the baseline; without it the count of two further down would not prove a
    // restart.
    ASSERT_EQ(starts->size(), 1u);
    // A quit comes back as an error from the update. If the first update gives none, five more
    // steps catch a late one and give a restart time to run the start room again.
    std::optional<Error> err = h.Update(c.in);
    if (!err) err = h.Step(5);
    EXPECT_EQ(err.has_value(), c.quits);
    // A restart runs the start again, which ends the game again.
    EXPECT_EQ(starts->size(), c.restarts ? 2u : 1u);
    if (!c.quits) {
      EXPECT_TRUE(View(h.game()).Ended());
    }
  }
}

TEST(EndCard, TheDefaultInterfaceOffersToQuitAndSaysSo) {
  LangScope en("en");
  auto g = MinimalGame();
  RegisterDefaultUI(*g);
  // This is a reference to the registered widget itself, so the changes to Hint below act on the
  // card that is drawn.
  auto& card = widgettest::WidgetAs<EndCard>(*g, "endcard");
  EXPECT_EQ(card.Offer, EndCardOffersQuit);
  g->rt().hud.endCard = "The end";
  const Theme th = g->Theme();
  const Image expected = Painted(*g, [&](Image& img) {
    img.FillRect(0, 0, 320, 200, *th.EndCardBG);
    g->DrawText(img, "The end", 139, 92, th.EndCardText);
    // The hint is centred like the text: 18 characters of about 6 pixels make 108, and (320 - 108)
    // / 2 = 106.
    g->DrawText(img, "Esc or click: quit", 106, 178, th.EndCardText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, card), expected));
  // The game's own line replaces the engine's; an empty one draws none.
  card.Hint = plain("Press Escape");
  EXPECT_EQ(card.HintLine(), "Press Escape");
  card.Hint = Text{};
  const Image bare = Painted(*g, [&](Image& img) {
    img.FillRect(0, 0, 320, 200, *th.EndCardBG);
    g->DrawText(img, "The end", 139, 92, th.EndCardText);
  });
  EXPECT_TRUE(SameImage(DrawAlone(*g, card), bare));
}

}  // namespace
}  // namespace tolvane
