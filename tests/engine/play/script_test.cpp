/*
 * Feeds play-script text to ParsePlayScript and checks the three things it gives back: the parsed
 * lines, an error and the warnings. Accepted scripts are compared field by field, while refused
 * ones must give an exact message and no lines. Further tests cover input cut at arbitrary points,
 * a last line without its newline, and how much of the input a message may quote. No game is run:
 * names of scenes, hotspots and items are plain text at this stage.
 */
#include "engine/play/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/text.h"

namespace tolvane {
namespace {

// A failed parse is a non-fatal failure here, so the caller carries on with whatever script came
// back; that is why callers assert the line count before they index. The error is only
// dereferenced when the check fails, because gtest evaluates the streamed text only then.
PlayScript parsed(const std::string& text) {
  ParsedPlayScript p = ParsePlayScript(text);
  EXPECT_TRUE(p.ok()) << p.error->Text();
  return p.script;
}

TEST(PlayScriptParse, TimingFormsEventsAndComments) {
  PlayScript s = parsed(
      "# a comment\n"
      "\n"
      "   \n"
      "3 move 10 20   # trailing comment\n"
      "+4 click left 30 -40\n"
      "click right @door\n"
      "key F5\r\n"
      "9 type Szia # nem komment\n"
      "use take nightstand\n"
      "use key cupboard\n"
      "choose 2\n"
      "idle\n"
      "+0 idle 90\n");
  // Of the 13 lines of text, the comment, the empty line and the line of blanks yield no entry,
  // which leaves 10.
  ASSERT_EQ(s.lines.size(), 10u);
  const PlayLine& move = s.lines[0];
  EXPECT_EQ(move.line, 4);
  EXPECT_EQ(move.tickForm, TickForm::Absolute);
  EXPECT_EQ(move.tick, 3);
  EXPECT_EQ(move.kind, LineKind::Move);
  EXPECT_EQ(move.x, 10);
  // The stored text is the event alone, without its tick and without the trailing comment.
  EXPECT_EQ(move.text, "move 10 20");
  const PlayLine& click = s.lines[1];
  EXPECT_EQ(click.tickForm, TickForm::Relative);
  // The offset is kept as written: 4, not the resolved tick 3 + 4 = 7.
  EXPECT_EQ(click.tick, 4);
  EXPECT_EQ(click.kind, LineKind::Click);
  EXPECT_FALSE(click.right);
  EXPECT_EQ(click.y, -40);
  const PlayLine& at = s.lines[2];
  // A line without a tick has a form of its own. It is kept apart from "+0", which the last entry
  // shows to be Relative with tick 0.
  EXPECT_EQ(at.tickForm, TickForm::Same);
  EXPECT_EQ(at.kind, LineKind::ClickHotspot);
  EXPECT_TRUE(at.right);
  EXPECT_EQ(at.name, "door");
  // This line ends in "\r\n"; the carriage return must not become part of the key's name, or the
  // name would not be found.
  EXPECT_EQ(s.lines[3].key, Key::F5);
  // "type" keeps the rest of its line, "#" included.
  EXPECT_EQ(s.lines[4].typed, DecodeUtf8("Szia # nem komment"));
  EXPECT_EQ(s.lines[5].kind, LineKind::Use);
  // The first word goes into the same field whether it is a verb (take) or an item (key); the
  // parser does not tell them apart.
  EXPECT_EQ(s.lines[5].what, "take");
  EXPECT_EQ(s.lines[5].name, "nightstand");
  EXPECT_EQ(s.lines[6].what, "key");
  EXPECT_EQ(s.lines[7].number, 2);
  // A bare "idle" gets the default limit, where "idle 90" below carries its own.
  EXPECT_EQ(s.lines[8].number, kDefaultIdleLimit);
  EXPECT_EQ(s.lines[9].tickForm, TickForm::Relative);
  EXPECT_EQ(s.lines[9].tick, 0);
  EXPECT_EQ(s.lines[9].number, 90);
}

TEST(PlayScriptParse, Expectations) {
  PlayScript s = parsed(
      "expect scene kitchen\n"
      "expect flag key_taken\n"
      "expect no-flag cupboard_open\n"
      "expect item key\n"
      "expect no-item mug\n"
      "expect var score 100\n"
      "expect var time \"Nap 1 - 07:23\"\n"
      "expect var mood Boldog\n"
      "expect var done true\n"
      "expect var code \"100\"\n"
      "expect said \"Bab a helyén. # not a comment\"\n"
      "expect said Klikk.\n"
      "expect ended\n"
      "expect pixel 3 4 ffc86e\n"
      "expect pixel 3 4 ffc86e80\n"
      "expect frame \"golden/end card.png\"\n");
  ASSERT_EQ(s.lines.size(), 16u);
  const std::vector<ExpectKind> kinds = {
      ExpectKind::Scene,  ExpectKind::Flag,  ExpectKind::NoFlag, ExpectKind::Item,
      ExpectKind::NoItem, ExpectKind::Var,   ExpectKind::Var,    ExpectKind::Var,
      ExpectKind::Var,    ExpectKind::Var,   ExpectKind::Said,   ExpectKind::Said,
      ExpectKind::Ended,  ExpectKind::Pixel, ExpectKind::Pixel,  ExpectKind::Frame};
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(s.lines[i].kind, LineKind::Expect) << i;
    EXPECT_EQ(s.lines[i].expect, kinds[i]) << i;
  }
  EXPECT_EQ(s.lines[0].name, "kitchen");
  // The type of an unquoted value follows from its spelling: 100 is a number, true a bool, and
  // other words such as Boldog are strings. Quotes override that, so "100" in quotes stays text.
  EXPECT_EQ(s.lines[5].value.kind, PlayValue::Number);
  EXPECT_EQ(s.lines[5].value.number, 100);
  EXPECT_EQ(s.lines[6].value.kind, PlayValue::String);
  EXPECT_EQ(s.lines[6].value.text, "Nap 1 - 07:23");
  EXPECT_EQ(s.lines[7].value.kind, PlayValue::String);
  EXPECT_EQ(s.lines[8].value.kind, PlayValue::Bool);
  EXPECT_TRUE(s.lines[8].value.boolean);
  EXPECT_EQ(s.lines[9].value.kind, PlayValue::String) << "quoted digits are text";
  // Inside quotes "#" does not start a comment. A single word such as Klikk. needs no quotes; text
  // with spaces does, as the error cases below show.
  EXPECT_EQ(s.lines[10].what, "Bab a helyén. # not a comment");
  EXPECT_EQ(s.lines[11].what, "Klikk.");
  // Six digits give an opaque colour with withAlpha false, so a script that left the alpha out can
  // be told from one that wrote it. With eight digits the last two are the alpha, here 80.
  EXPECT_EQ(s.lines[13].color, (Color{0xff, 0xc8, 0x6e, 0xff}));
  EXPECT_FALSE(s.lines[13].withAlpha);
  EXPECT_TRUE(s.lines[14].withAlpha);
  EXPECT_EQ(s.lines[14].color.A, 0x80);
  EXPECT_EQ(s.lines[15].what, "golden/end card.png");
}

// Messages are compared in full, so a change of wording in the parser needs the same change here.
// Each script ends in a newline on purpose: a faulty last line without one is reported as a
// warning instead of an error.
TEST(PlayScriptParse, ErrorsNameTheLineAndWhatWasExpected) {
  struct Case {
    std::string script, error;
  };
  for (const Case& c : std::vector<Case>{
           {"1 jump 3 4\n", "line 1: unknown event \"jump\""},
           {"# x\n2 move 3 four\n", "line 2: bad number \"four\""},
           {"1 move 3\n", "line 1: move: expected X Y"},
           {"5 move 1 1\n4 move 1 1\n", "line 2: tick 4 goes backwards (after 5)"},
           {"5 move 1 1\n+2 move 1 1\n6 key F1\n", "line 3: tick 6 goes backwards (after 7)"},
           {"0 move 1 1\n", "line 1: bad tick \"0\" (ticks count updates from 1)"},
           {"+x move 1 1\n", "line 1: bad tick \"+x\""},
           {"3\n", "line 1: missing event after tick 3"},
           {"3 # only a comment\n", "line 1: missing event after tick 3"},
           {"1 click middle 3 4\n", "line 1: click: expected left or right, got \"middle\""},
           {"click left @\n", "line 1: click: expected a hotspot name after @"},
           {"click left 3\n", "line 1: click left: expected X Y"},
           {"1 key Hyper\n", "line 1: unknown key \"Hyper\""},
           {"1 key\n", "line 1: unknown key \"\""},
           {"1 move 1 2 3\n", "line 1: unexpected \"3\""},
           {"type\n", "line 1: type: expected the text to type"},
           {"use take\n", "line 1: use: expected a hotspot after \"take\""},
           {"use\n", "line 1: use: expected VERB HOTSPOT or ITEM HOTSPOT"},
           {"choose 0\n", "line 1: choose: expected a choice number from 1, got \"0\""},
           {"choose\n", "line 1: choose: expected a choice number from 1, got \"\""},
           {"idle soon\n", "line 1: idle: expected a limit in updates from 1, got \"soon\""},
           {"expect\n",
            "line 1: unknown expectation \"\" (expected scene, flag, no-flag, item, no-item, "
            "var, said, ended, pixel, frame or at)"},
           {"expect at hero 10\n", "line 1: expect at hero: expected X Y"},
           {"expect at\n", "line 1: expect at: expected CHARACTER X Y [TOLERANCE]"},
           {"expect at hero 1 2 -1\n", "line 1: expect at: bad tolerance \"-1\""},
           {"expect at hero 1 2 3 4\n", "line 1: unexpected \"4\""},
           {"expect flag\n", "line 1: expect flag: expected a name"},
           {"expect var score\n", "line 1: expect var: expected a value after \"score\""},
           {"expect said Bab a helyén.\n",
            "line 1: expect said: put text with spaces in double quotes"},
           {"expect said \"open\n", "line 1: unterminated quoted text"},
           {"expect said \"a\"b\n", "line 1: expected a space after the quoted text"},
           {"expect pixel 1 2 fff\n",
            "line 1: expect pixel: expected a colour RRGGBB or RRGGBBAA, got \"fff\""},
           {"expect pixel 1 2 zzzzzz\n", "line 1: expect pixel: bad colour \"zzzzzz\""},
           {"expect ended now\n", "line 1: unexpected \"now\""},
           {"expect frame\n", "line 1: expect frame: expected a picture file (.png)"},
           {"key Shift+\n", "line 1: unknown key \"Shift+\""},
           {"tap 3\n", "line 1: tap: expected X Y"},
           {"tap @\n", "line 1: tap: expected a hotspot name after @"},
           {"hold @bed 3\n", "line 1: hold: where it is lifted, DX DY: expected X Y"},
           {"hold 1 2 3 4 5\n", "line 1: unexpected \"5\""},
           {"pad jump\n",
            "line 1: pad: expected a, b, x, y, back, start, lb, rb, stick, connect or disconnect, "
            "got \"jump\""},
           {"pad stick 2 0\n", "line 1: pad stick: expected SX SY from -1 to 1"},
           {"pad stick nan 0\n", "line 1: pad stick: expected SX SY from -1 to 1"},
           {"touch press 1 2\n", "line 1: touch: expected down, move or up, got \"press\""},
           {"touch up 1\n", "line 1: touch up: expected X Y"},
       }) {
    ParsedPlayScript p = ParsePlayScript(c.script);
    // Must stop here if a case parses, since the next line dereferences the error.
    ASSERT_FALSE(p.ok()) << Quote(c.script);
    EXPECT_EQ(p.error->Text(), c.error) << Quote(c.script);
    // One bad line voids the whole script: in "5 move 1 1", "4 move 1 1" the good first line is
    // not handed back either.
    EXPECT_TRUE(p.script.lines.empty());
  }
}

TEST(PlayScriptParse, TouchPadAndShiftedKeys) {
  ParsedPlayScript p = ParsePlayScript(
      "key Shift+Tab\ntap 10 20\ntap @bed\nhold @door -18 18\nhold 1 2 3 4\npad lb\n"
      "pad stick -0.5 1\npad disconnect\ntouch move 7 8\n");
  ASSERT_TRUE(p.ok()) << p.error->Text();
  const auto& l = p.script.lines;
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[0].key, Key::Tab);
  // "Shift+" is split off the name, so key holds plain Tab and the modifier has its own flag.
  EXPECT_TRUE(l[0].shift);
  EXPECT_EQ(l[1].kind, LineKind::Tap);
  EXPECT_EQ(std::pair(l[1].x, l[1].y), std::pair(10, 20));
  EXPECT_EQ(l[2].name, "bed");
  EXPECT_EQ(l[3].kind, LineKind::Hold);
  EXPECT_EQ(l[3].name, "door");
  // The place where the finger is lifted is kept in dx and dy, apart from the place it touches.
  // After "@door" it is the first pair of numbers on the line; in "hold 1 2 3 4" it is the second,
  // 3 and 4.
  EXPECT_EQ(std::pair(l[3].dx, l[3].dy), std::pair(-18, 18));
  EXPECT_EQ(std::pair(l[4].dx, l[4].dy), std::pair(3, 4));
  EXPECT_EQ(l[5].button, PadButton::LeftShoulder);
  EXPECT_EQ(l[6].pad, PadLine::Stick);
  // The range from -1 to 1 includes its ends: 1 passes here, while 2 and nan are refused above.
  // Comparing doubles exactly is fine, as -0.5 and 1 have exact binary forms.
  EXPECT_EQ(std::pair(l[6].stickX, l[6].stickY), std::pair(-0.5, 1.0));
  EXPECT_EQ(l[7].pad, PadLine::Disconnect);
  EXPECT_EQ(l[8].kind, LineKind::Touch);
  EXPECT_EQ(l[8].phase, TouchPhase::Move);
  EXPECT_EQ(std::pair(l[8].x, l[8].y), std::pair(7, 8));
}

TEST(PlayScriptParse, NoiseNeverCrashes) {
  // What a fuzzer would throw at it: every prefix of a busy script, and a few odd bytes.
  const std::string busy =
      "1 click left @a\n+2 expect said \"x\\\"y\"\nexpect pixel -1 9999999999 ffffff\n"
      "type \xff\xfe\n\t\t+999999999 idle 999999999\n\"\n#\n+\n@\nexpect var v -1e400\n";
  // Runs from the empty script up to and including the full one, so the text is also cut inside
  // numbers, quotes and ticks. The results are dropped, since an error is as good as a parse here.
  // The string after the loop passes its length of 3, because a plain literal would end at its
  // first zero byte.
  for (size_t n = 0; n <= busy.size(); ++n) (void)ParsePlayScript(busy.substr(0, n));
  (void)ParsePlayScript(std::string("\0\n\0", 3));
  // Getting this far is the whole check.
  SUCCEED();
}

// Only a last line that both fails to parse and lacks its newline is forgiven: it is dropped with
// a warning and the lines before it stay. "161" at the very end leaves 1 line; the same "161"
// followed by a newline, or placed before another line, is an error and leaves none.
TEST(PlayScriptParse, ACutLastLineIsAWarningAndTheRestPlays) {
  struct Case {
    std::string script;
    size_t lines;
    std::string error, warning;  // empty: none
  };
  for (const Case& c : std::vector<Case>{
           {"1 move 1 1\n161", 1, "",
            "line 2: the last line is cut off (no newline after it) and "
            "is not played: missing event after tick 161"},
           {"1 move 1 1\n5 click le", 1, "",
            "line 2: the last line is cut off (no newline after it) and is not played: click: "
            "expected left or right, got \"le\""},
           {"1 move 1 1\n5 key F5", 2, "", ""},  // whole, only without its newline
           {"1 move 1 1\n161\n", 0, "line 2: missing event after tick 161", ""},
           {"161\n1 move 1 1", 0, "line 1: missing event after tick 161", ""},
       }) {
    // Names the script in the failure of whichever check below goes wrong, as none of them prints
    // it.
    SCOPED_TRACE(Quote(c.script));
    ParsedPlayScript p = ParsePlayScript(c.script);
    EXPECT_EQ(p.error ? p.error->Text() : "", c.error);
    EXPECT_EQ(p.script.lines.size(), c.lines);
    EXPECT_EQ(p.warnings.empty() ? "" : p.warnings[0].Text(), c.warning);
  }
}

TEST(PlayScriptParse, InputNamedInAnErrorIsCut) {
  // 10 << 20 is 10,485,760 characters, so a message that quoted its input whole would be enormous.
  const std::string huge(10 << 20, 'x');
  // The long word stands in turn as the event, as a number and as a tick, each of which is quoted
  // by a different message.
  for (const std::string& script :
       {huge + "\n", "1 move " + huge + " 2\n", "+" + huge + " key F1\n"}) {
    ParsedPlayScript p = ParsePlayScript(script);
    ASSERT_FALSE(p.ok());
    EXPECT_LT(p.error->Text().size(), 160u) << p.error->Text().substr(0, 200);
    // 79 rather than 80, to fit all three scripts: in the tick, the "+" uses up one of the 80
    // bytes that are kept.
    EXPECT_NE(p.error->Text().find(std::string(79, 'x') + "...\""), std::string::npos);
  }
  // Cut between characters, never inside one.
  EXPECT_EQ(ClipForMessage(std::string(79, 'a') + "é" + "b"), std::string(79, 'a') + "...");
  // The limit is 80 bytes and text of exactly that length is left whole. In the check above, "é"
  // takes two bytes in UTF-8, the 80th and the 81st, so it is dropped entirely and 79 bytes
  // remain.
  EXPECT_EQ(ClipForMessage(std::string(80, 'a')), std::string(80, 'a'));
}

}  // namespace
}  // namespace tolvane
