/*
 * Checks how a Text, a list of strings tagged with language codes, picks the one to show. The
 * order is the wanted language, then Fallback, then the first entry. String() takes the wanted
 * language from the global Lang, and In() from its argument. Map and Format build new texts that
 * keep the languages of their source, so the choice is still made when the result is read.
 */
#include "engine/i18n/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

// Sets the process-wide languages for one test and restores them afterwards.
class TextTest : public ::testing::Test {
 protected:
  // Tests may set Lang and Fallback freely, through Use or directly, because TearDown puts back
  // the values saved here.
  void SetUp() override {
    savedLang_ = Lang;
    savedFallback_ = Fallback;
  }
  void TearDown() override {
    Lang = savedLang_;
    Fallback = savedFallback_;
  }
  void Use(std::string lang, std::string fallback) {
    Lang = std::move(lang);
    Fallback = std::move(fallback);
  }

 private:
  std::string savedLang_, savedFallback_;
};

TEST_F(TextTest, ResolvesLanguageThenFallbackThenFirst) {
  const Text look{{"en", "Look at"}, {"hu", "Nézd"}};
  struct Case {
    std::string lang, fallback, want;
  } cases[] = {
      {"hu", "", "Nézd"},
      {"hu", "en", "Nézd"},
      {"de", "hu", "Nézd"},
      {"de", "fr", "Look at"},
      {"", "", "Look at"},
      {"", "hu", "Nézd"},
      {"en", "hu", "Look at"},
      // Codes are compared byte for byte: no case folding, no region stripping.
      {"HU", "", "Look at"},
      {"hu-HU", "", "Look at"},
  };
  for (const Case& c : cases) {
    Use(c.lang, c.fallback);
    EXPECT_EQ(look.String(), c.want) << "Lang=" << c.lang << " Fallback=" << c.fallback;
    // Lang equals the argument here, so both calls have to agree. In() goes through Fallback and
    // the first entry as well.
    EXPECT_EQ(look.In(c.lang), c.want);
  }
}

TEST_F(TextTest, InTakesItsOwnLanguageNotTheGlobalOne) {
  Use("en", "");
  const Text t{{"en", "yes"}, {"hu", "igen"}};
  EXPECT_EQ(t.In("hu"), "igen");
  EXPECT_EQ(t.String(), "yes");
}

TEST_F(TextTest, SingleTranslationIsTheLastResort) {
  Use("en", "");
  EXPECT_EQ((Text{{"hu", "ágy"}}).String(), "ágy");
}

TEST_F(TextTest, EmptyMatchWinsOverFallback) {
  Use("en", "hu");
  // An entry that exists but is empty is a valid translation and does not fall through to
  // Hungarian.
  EXPECT_EQ((Text{{"hu", "ágy"}, {"en", ""}}).String(), "");
}

TEST_F(TextTest, FirstOfDuplicatedCodesWins) {
  Use("hu", "");
  EXPECT_EQ((Text{{"hu", "első"}, {"hu", "második"}}).String(), "első");
}

TEST_F(TextTest, EmptyText) {
  const Text empty;
  EXPECT_TRUE(empty.Empty());
  for (const char* lang : {"", "hu", "en"}) {
    Use(lang, "hu");
    EXPECT_EQ(empty.String(), "");
  }
  // Empty() asks whether there are entries, not whether their strings are empty.
  EXPECT_FALSE((Text{{"hu", ""}}).Empty());
}

TEST_F(TextTest, LookupNeverMatchesTheEmptyCode) {
  const Text t{{"", "bare"}, {"hu", "magyar"}};
  // The flag tells a missing translation from an empty one. An entry with an empty code is not
  // found even by that code; it can still be shown as the first entry.
  EXPECT_EQ(t.lookup(""), std::make_pair(std::string(), false));
  EXPECT_EQ(t.lookup("hu"), std::make_pair(std::string("magyar"), true));
  EXPECT_EQ(t.lookup("en"), std::make_pair(std::string(), false));
  EXPECT_EQ((Text{{"hu", ""}}).lookup("hu"), std::make_pair(std::string(), true));
}

TEST_F(TextTest, PlainReadsTheSameInEveryLanguage) {
  const Text t = plain("kulcs");
  ASSERT_EQ(t.T.size(), 1u);
  EXPECT_EQ(t.T[0].Lang, "");
  // The single entry has no code, so no lookup matches it and the first-entry rule supplies it for
  // any setting.
  for (auto [lang, fallback] : {std::pair{"", ""}, {"hu", ""}, {"en", "hu"}, {"", "en"}}) {
    Use(lang, fallback);
    EXPECT_EQ(t.String(), "kulcs");
  }
}

TEST_F(TextTest, MapKeepsLanguagesAndOrder) {
  const Text t{{"hu", "ágy"}, {"en", "bed"}};
  const Text m = t.Map([](const std::string& s) { return "[" + s + "]"; });
  EXPECT_EQ(m, (Text{{"hu", "[ágy]"}, {"en", "[bed]"}}));
  EXPECT_EQ(t, (Text{{"hu", "ágy"}, {"en", "bed"}}));  // unchanged
  // The function would add a letter, yet with no entries it has nothing to work on.
  EXPECT_TRUE(Text().Map([](const std::string& s) { return s + "x"; }).Empty());
}

TEST_F(TextTest, FormatResolvesTextArgumentsPerLanguage) {
  Use("en", "hu");
  const Text pattern{{"en", "%s the %s"}, {"hu", "%s: %s"}};
  const Text verb{{"en", "Take"}, {"hu", "Vedd"}};
  const Text item{{"hu", "kulcs"}};  // no English: every language falls back to Hungarian
  // One result is built per pattern language, with each argument resolved in that language. That
  // is why changing Lang below switches the sentence without formatting again.
  const Text got = Format(pattern, {verb, item});
  EXPECT_EQ(got, (Text{{"en", "Take the kulcs"}, {"hu", "Vedd: kulcs"}}));
  EXPECT_EQ(got.String(), "Take the kulcs");
  Lang = "hu";
  EXPECT_EQ(got.String(), "Vedd: kulcs");
}

TEST_F(TextTest, FormatPassesStringsAndNumbersThrough) {
  Use("hu", "");
  // The entry with the empty code is formatted like the others and keeps its code.
  const Text got = Format(Text{{"hu", "%s: %d"}, {"", "%s=%d"}}, {std::string("pont"), 42LL});
  EXPECT_EQ(got, (Text{{"hu", "pont: 42"}, {"", "pont=42"}}));
}

TEST_F(TextTest, FormatOfPlainPatternUsesGlobalFallbackForArguments) {
  Use("en", "hu");
  // The bare pattern has no language, so its Text argument resolves through Fallback.
  const Text got = Format(plain("> %s"), {Text{{"en", "Look"}, {"hu", "Nézd"}}});
  // Hungarian is expected although Lang is "en": the argument follows the pattern's language, not
  // the current one.
  EXPECT_EQ(got, plain("> Nézd"));
}

TEST_F(TextTest, FormatOfEmptyTextIsEmpty) {
  // The languages come from the pattern, so without entries there the argument goes unused.
  EXPECT_TRUE(Format(Text(), {std::string("x")}).Empty());
}

}  // namespace
}  // namespace tolvane
