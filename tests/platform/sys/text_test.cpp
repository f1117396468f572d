/*
 * Runs tables of strings through the UTF-8 decoder, encoder and quoting function. Invalid input is
 * never an error here: decoding gives one InvalidCodePoint per bad byte, and encoding writes a
 * replacement character.
 */
#include "platform/sys/text.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(TextTest, DecodesUtf8AndEachInvalidByteToOneCodePoint) {
  const char32_t X = InvalidCodePoint;
  struct Case {
    std::string in;
    std::vector<char32_t> want;
  } cases[] = {
      {"", {}},
      {"aé€😀", {U'a', U'é', U'€', U'😀'}},
      {"Bögrevár", {U'B', U'ö', U'g', U'r', U'e', U'v', U'á', U'r'}},
      {"a\xffz", {U'a', X, U'z'}},
      {"\xe2\x82", {X, X}},                // truncated sequence: one per byte
      {"\xc0\xaf", {X, X}},                // overlong
      {"\xed\xa0\x80", {X, X, X}},         // surrogate
      {"\xf4\x90\x80\x80", {X, X, X, X}},  // above U+10FFFF
      {"\x80\xe2\x82\xac", {X, U'€'}},
      {"\xef\xbf\xbd", {U'\uFFFD'}},  // a real U+FFFD is one code point too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8(c.in), c.want) << Quote(c.in);
    // The count must agree with the decoder on broken input too, so "\xe2\x82" counts as 2.
    EXPECT_EQ(CodePointCount(c.in), c.want.size()) << Quote(c.in);
  }
}

TEST(TextTest, AppendUtf8RoundTrips) {
  std::string s;
  for (char32_t c : {U'a', U'ő', U'€', U'😀'}) AppendUtf8(s, c);
  EXPECT_EQ(s, "aő€😀");
  std::string bad;
  // A surrogate and a value past U+10FFFF have no UTF-8 form, so each is written as U+FFFD, the
  // bytes ef bf bd.
  AppendUtf8(bad, 0xD800);
  AppendUtf8(bad, 0x110000);
  EXPECT_EQ(bad, "\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(TextTest, QuoteEscapesOnlyWhatIsNotPrintable) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"", R"("")"},
      {"kitchen", R"("kitchen")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b", R"("a\\b")"},
      {"line\nnext\ttab\r", R"("line\nnext\ttab\r")"},
      {"\a\b\f\v", R"("\a\b\f\v")"},
      {std::string("\x01\x1f\x7f", 3), R"("\x01\x1f\x7f")"},
      {std::string("nul\0", 4), R"("nul\x00")"},
      {"Bögrevár ő 😀", "\"Bögrevár ő 😀\""},
      {"\xff\xfe", R"("\xff\xfe")"},
      {"soft\u00adhyphen", R"("soft\u00adhyphen")"},
      {"nb\u00a0sp", R"("nb\u00a0sp")"},
      {"\xf3\xa0\x80\x81", R"("\U000e0001")"},
      {".flac", R"(".flac")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quote(c.in), c.want);
}

}  // namespace
}  // namespace tolvane
