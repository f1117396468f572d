/*
 * Checks the reading and writing of translation files, and the generated pseudo translation used
 * to try out longer, accented text. ParsePo does not stop at bad input: it collects messages in
 * Problems, prefixed with the file name it was given and a line number, and goes on to the next
 * entry. The tests therefore look at both Problems and Entries. The pseudo tests check that text
 * grows and changes while placeholders and line breaks survive.
 */
#include "engine/i18n/po.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/i18n/font.h"
#include "engine/i18n/pseudo.h"
#include "platform/sys/text.h"

namespace tolvane {
namespace {

TEST(Po, WhatIsWrittenReadsBackTheSame) {
  // The entries carry quotes, backslashes, tabs and line breaks, all of which must be escaped on
  // writing and restored on reading.
  std::vector<PoEntry> in = {
      {"scene/a/hotspot/b/look/1",
       "Egy \"idézet\"\\ és\ttab",
       "A \"quote\"\\ and\ttab",
       {"scene \"a\" hotspot \"b\" OnLook Say", "shown in the speech bubble"},
       false,
       0},
      {"script/end/1", "Vége\nkét sorban", "The end\nin two lines", {}, true, 0},
      {"verb/look/label", "Néz", "", {"a comment\nwith a break"}, false, 0},
  };
  const PoFile out = ParsePo(WritePo(in, "en"), "en.po");
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(out.Problems.empty()) << out.Problems.front();
  EXPECT_EQ(out.Language, "en");
  ASSERT_EQ(out.Entries.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out.Entries[i].Context, in[i].Context);
    EXPECT_EQ(out.Entries[i].Id, in[i].Id);
    EXPECT_EQ(out.Entries[i].Str, in[i].Str);
    EXPECT_EQ(out.Entries[i].Fuzzy, in[i].Fuzzy);
  }
  // A line break inside a comment would leave the rest of it outside the comment, so it comes back
  // as a space.
  EXPECT_EQ(out.Entries[2].Comments, std::vector<std::string>{"a comment with a break"});
}

TEST(Po, ReadsWhatOtherToolsWrite) {
  // Mixes a byte order mark, both kinds of line ending, a flag list, strings continued over
  // several lines, one of them indented, and two entries with no blank line between them.
  const std::string po =
      "\xEF\xBB\xBF# translator's note\r\n"
      "msgid \"\"\r\nmsgstr \"\"\r\n\"Language: de\\n\"\r\n\r\n"
      "#: somewhere.cpp:12\n#, fuzzy, c-format\nmsgctxt \"a\"\nmsgid \"\"\n\"zwei \"\n\"Teile\"\n"
      "msgstr \"two \"\n  \"parts\"\n"
      "msgctxt \"b\"\nmsgid \"x\"\nmsgstr \"y\"\n";
  const PoFile f = ParsePo(po, "de.po");
  EXPECT_TRUE(f.Problems.empty()) << f.Problems.front();
  EXPECT_EQ(f.Language, "de");
  // The header, with its empty msgid, supplies the language but is not counted as an entry.
  ASSERT_EQ(f.Entries.size(), 2u);
  EXPECT_EQ(f.Entries[0].Id, "zwei Teile");
  EXPECT_EQ(f.Entries[0].Str, "two parts");
  EXPECT_TRUE(f.Entries[0].Fuzzy);
  EXPECT_EQ(f.Entries[1].Context, "b");
  EXPECT_EQ(f.Entries[1].Str, "y");
}

// Each broken input: the line reported, the entry around it left out, the good one after kept.
TEST(Po, AMalformedLineIsReportedWithItsLineAndSkipped) {
  const std::string good = "\nmsgctxt \"ok\"\nmsgid \"a\"\nmsgstr \"b\"\n";
  struct Case {
    std::string text;
    std::string problem;
  } cases[] = {
      {"msgctxt \"x\"\nmsgid \"a\nmsgstr \"b\"\n", "bad.po:2: expected a string in double quotes"},
      {"msgctxt \"x\"\nmsgid \"a\\q\"\nmsgstr \"b\"\n", "bad.po:2: unknown escape \\q"},
      {"msgctxt \"x\"\nmsgid \"a\" \"b\"\nmsgstr \"b\"\n", "bad.po:2: a double quote inside"},
      {"msgctxt \"x\"\nmsgid \"a\"\nmsgstr \"b\\\"\n",
       "bad.po:3: the string ends in a lone backslash"},
      {"msgctxt \"x\"\nmsgid \"a\"\nmsgtr \"b\"\n", "bad.po:3: unknown keyword \"msgtr\""},
      {"msgctxt \"x\"\nmsgstr \"b\"\n", "bad.po:2: msgstr without a msgid before it"},
      {"msgctxt \"x\"\nmsgid \"a\"\n", "bad.po:1: an entry without msgstr is left out"},
      {"\"stray\"\n", "bad.po:1: a string continues no msgctxt"},
      {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n", "bad.po:2: plural forms"},
      {"msgctxt \"x\"\nmsgid \"\xC3\"\nmsgstr \"b\"\n", "bad.po:2: the string is not UTF-8"},
      {"msgctxt \"ok\"\nmsgid \"a\"\nmsgstr \"c\"\n", "bad.po:5: a second entry for \"ok\""},
  };
  for (const Case& c : cases) {
    // The duplicate case's own entry comes first and is the one kept.
    const bool dup = c.problem.find("second") != std::string::npos;
    const PoFile f = ParsePo(c.text + good, "bad.po");
    // The first report is the broken line's; an entry it leaves incomplete may add one more.
    ASSERT_FALSE(f.Problems.empty()) << c.text;
    EXPECT_LE(f.Problems.size(), 2u) << c.text;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the rest of the message free.
    EXPECT_EQ(f.Problems[0].rfind(c.problem, 0), 0u) << f.Problems[0];
    ASSERT_EQ(f.Entries.size(), 1u) << c.text;
    EXPECT_EQ(f.Entries[0].Context, "ok");
    EXPECT_EQ(f.Entries[0].Str, dup ? "c" : "b");
  }
}

TEST(Pseudo, LongerAccentedAndStillDrawable) {
  const std::string s = "Look at %s on the door.\nNothing here";
  const std::string p = PseudoText(s);
  const size_t n = CodePointCount(s), m = CodePointCount(p);
  // Whole numbers avoid rounding: the 36 code points here need at least 47, since 470 is the first
  // multiple of ten to reach 468.
  EXPECT_GE(m * 10, n * 13) << p;  // at least 30% longer overall, spaces kept as they are
  EXPECT_NE(p.find("%s"), std::string::npos);
  EXPECT_NE(p.find('\n'), std::string::npos);
  // No plain "o" may remain. Bytes of accented letters are all above the ASCII range, so a byte
  // search cannot hit one by mistake.
  EXPECT_EQ(p.find('o'), std::string::npos) << p;
  for (char32_t c : DecodeUtf8(p)) {
    // The line break has no glyph of its own, so it is left out of the check.
    if (c != '\n') {
      EXPECT_NE(glyphIndex(c), glyphNotdef) << uint32_t(c);
    }
  }
  EXPECT_EQ(PseudoText(p.substr(0, 0)), "");
}

TEST(Pseudo, KeepsAPhrasesPlaceholders) {
  const std::string p = PseudoText("Use {item.acc} on {target}");
  EXPECT_NE(p.find("{item.acc}"), std::string::npos) << p;
  EXPECT_NE(p.find("{target}"), std::string::npos) << p;
  // Without this, text returned unchanged would pass the placeholder checks.
  EXPECT_EQ(p.find("Use"), std::string::npos) << p;
}

}  // namespace
}  // namespace tolvane
