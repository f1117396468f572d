// Hover and log lines built from the verbs' phrases and the forms of what they name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/core/view.h"
#include "engine/lint/check.h"
#include "engine/script/actions.h"
#include "engine/verb/verb.h"
#include "engine/widget/widget_test_util.h"
#include "support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::MinimalGame;
using widgettest::LangScope;

// Hungarian comes first, then English. Both are plain strings, so swapped arguments would still
// compile and show up only as wrong lines.
Text huEn(const std::string& hu, const std::string& en) {
  return Text{{"hu", hu}, {"en", en}};
}

// Look and use with phrases in both languages; take without one. The key gives its forms in both
// languages, the mug only in Hungarian; the cupboard gives them, the bed none.
std::unique_ptr<Game> phraseGame() {
  auto g = MinimalGame();
  // Only look and use are set here. The verb take comes with MinimalGame, and the hover cases
  // expect its label "Vedd fel".
  g->VerbManager->Set(Verb{.Name = "look",
                           .Label = huEn("Nézd", "Look"),
                           .Phrase = huEn("Nézd meg {obj.acc}", "Look at {obj.def}")});
  // Phrase serves a held item over nothing, where {obj} is the item itself: "Használd a kulcsot".
  // PhraseWith serves a held item over a target and names both.
  g->VerbManager->Set(Verb{
      .Name = "use",
      .Label = huEn("Használd", "Use"),
      .Phrase = huEn("Használd {obj.acc}", "Use {obj.def}"),
      .PhraseWith = huEn("Használd {item.acc} {target.sup}", "Use {item.def} with {target.def}")});
  g->ItemManager->Register(Item{.Name = "key",
                                .Description = huEn("rozsdás kulcs", "rusty key"),
                                .Forms = {{"acc", huEn("a kulcsot", "the key")},
                                          {"def", huEn("a kulcs", "the key")},
                                          {"sup", huEn("a kulcson", "the key")}}});
  // The mug has no def, the form that the English patterns ask for, so an English line about it is
  // put together from label and description: "Use mug".
  g->ItemManager->Register(Item{.Name = "mug",
                                .Description = huEn("bögre", "mug"),
                                .Forms = {{"acc", Text{{"hu", "a bögrét"}}}}});
  return g;
}

// Gives acc, sup and def, the forms that the look and use patterns ask for, so a line about it
// does not fall back for want of a form.
Noun cupboard() {
  return Noun{huEn("szekrény", "cupboard"),
              {{"acc", huEn("a szekrényt", "the cupboard")},
               {"sup", huEn("a szekrényen", "the cupboard")},
               {"def", huEn("a szekrény", "the cupboard")}}};
}

// Without forms a placeholder such as {obj.acc} cannot be filled and the plain line is used, but a
// bare {obj} still works, since it needs only the label.
Noun bed() {
  return Noun{huEn("ágy", "bed"), {}};
}

// Shows how HoverHint chooses its line. A held item brings in the use patterns whatever verb is
// selected; otherwise the selected verb's Phrase counts. One missing form gives up the whole
// pattern: the key has its acc, but the bed has no sup, so the line is "Használd rozsdás kulcs
// ezen: ágy", with bare names throughout.
TEST(Phrases, HoverLineFromPatternAndFormsElseThePlainLine) {
  struct Case {
    const char* name;
    const char* lang;
    const char* verb;
    const char* held;
    Noun over;
    const char* want;
  } cases[] = {
      {"pattern and form", "hu", "look", "", cupboard(), "Nézd meg a szekrényt"},
      {"the same in English", "en", "look", "", cupboard(), "Look at the cupboard"},
      {"a form missing: label and name", "hu", "look", "", bed(), "Nézd ágy"},
      {"a verb without a phrase", "hu", "take", "", cupboard(), "Vedd fel szekrény"},
      {"an item held: the use pattern, not the selected verb", "hu", "look", "key", cupboard(),
       "Használd a kulcsot a szekrényen"},
      {"an item held, English", "en", "take", "key", cupboard(), "Use the key with the cupboard"},
      {"an item held over a thing without forms", "hu", "look", "key", bed(),
       "Használd rozsdás kulcs ezen: ágy"},
      {"an item held over nothing", "hu", "look", "key", Noun{}, "Használd a kulcsot"},
      {"the item's form only in Hungarian", "en", "look", "mug", Noun{}, "Use mug"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LangScope ls(c.lang, "");
    // A fresh game for each case keeps a selected verb or held item from leaking into the next
    // one.
    auto g = phraseGame();
    g->SetSelectedVerb(c.verb);
    if (*c.held) {
      g->Inventory.Add(c.held);
      g->Inventory.Select(c.held);
    }
    g->SetHoverNoun(c.over);
    EXPECT_EQ(g->HoverHint(), c.want);
  }
}

TEST(Phrases, AnItemsOwnUsePhraseWinsAndALanguageWithoutAPatternFallsBack) {
  auto g = phraseGame();
  // This is a copy, so the new UsePhrase takes effect only once Set puts the item back.
  Item key = g->ItemManager->MustGet("key");
  key.UsePhrase = Text{{"hu", "Tedd {item.acc} {target.sup}"}};
  g->ItemManager->Set(key);
  g->Inventory.Add("key");
  g->Inventory.Select("key");
  // The hover label is set anew in each update, in the language shown.
  {
    LangScope ls("hu", "");
    g->SetHoverNoun(cupboard());
    EXPECT_EQ(g->HoverHint(), "Tedd a kulcsot a szekrényen");
  }
  {
    // No English pattern and no fallback language: the plain line in English.
    LangScope ls("en", "");
    // The use verb does have an English PhraseWith, yet it is not tried: an item's own UsePhrase
    // displaces it even in a language that the phrase lacks. Otherwise the line would be "Use the
    // key with the cupboard".
    g->SetHoverNoun(cupboard());
    EXPECT_EQ(g->HoverHint(), "Use rusty key on cupboard");
  }
  {
    // With Hungarian to fall back on, the whole line is Hungarian, forms and all.
    LangScope ls("de", "hu");
    g->SetHoverNoun(cupboard());
    EXPECT_EQ(g->HoverHint(), "Tedd a kulcsot a szekrényen");
  }
}

TEST(Phrases, BracesAndALabelWithoutForm) {
  LangScope ls("en", "");
  auto g = MinimalGame();
  // A doubled brace stands for the brace itself, so the pattern reads as "{", then {obj}, then
  // "}", and the label "bed" gives "{bed}".
  g->VerbManager->Set(Verb{.Name = "look", .Label = plain("Look"), .Phrase = plain("{{{obj}}}")});
  g->SetHoverNoun(bed());
  EXPECT_EQ(g->HoverHint(), "{bed}");
  // A widget that sets the label itself names nothing the forms belong to.
  g->SetHoverLabel("lamp");
  EXPECT_EQ(g->HoverHint(), "{lamp}");
}

TEST(Phrases, TheLogLinesOfTheDispatchUseThem) {
  LangScope ls("hu", "");
  auto g = phraseGame();
  Hotspot h{.Name = "cupboard",
            .Label = cupboard().Label,
            .Forms = cupboard().Forms,
            .OnLook = Say("", plain("Zárva.")),
            .OnUseWith = {{"key", Say("", plain("Klikk."))}}};
  g->InvokeVerb(&h, "look");
  g->Inventory.Add("key");
  g->Inventory.Select("key");
  // The verb passed in is still look, but the selected key turns the call into a use of the key on
  // the cupboard, so PhraseWith is logged.
  g->InvokeVerb(&h, "look");
  // One entry for each call; the answers in OnLook and OnUseWith add none here. The assert also
  // guards the two index accesses below.
  ASSERT_EQ(g->Messages().size(), 2u);
  EXPECT_EQ(g->Messages()[0].Text, "> Nézd meg a szekrényt");
  EXPECT_EQ(g->Messages()[1].Text, "> Használd a kulcsot a szekrényen");
}

std::vector<std::string> problems(Game& g) {
  std::vector<std::string> out;
  for (const Finding& f : CheckContent(g)) out.push_back(f.Text());
  return out;
}

// Compares whole messages, not parts of them, so a change in the checker's wording has to be
// repeated in the expected texts.
bool has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v) {
    if (x == s) return true;
  }
  return false;
}

TEST(Phrases, TheCheckNamesBadPlaceholdersAndForms) {
  auto g = phraseGame();
  g->VerbManager->Set(Verb{.Name = "talk",
                           .Label = plain("Talk"),
                           .Phrase = Text{{"hu", "Szólj {target.ins}"}, {"en", "Talk to {obj"}}});
  // A text made with plain is reported without a language, while the two faults in talk's Phrase
  // are each reported with theirs, (hu) and (en).
  g->VerbManager->Set(
      Verb{.Name = "take", .Label = plain("Take"), .Phrase = plain("Take {obj.akk}")});
  Item mug = g->ItemManager->MustGet("mug");
  // The patterns in this game ask for acc, def, sup and the misspelt akk, so a form named ill has
  // no user.
  mug.Forms["ill"] = plain("a bögrébe");
  g->ItemManager->Set(mug);
  const std::vector<std::string> p = problems(*g);
  // Looks only for these four among the findings; others may be present as long as they do not
  // concern look or the key, which the last loop rules out.
  for (const char* want : {
           "verb \"talk\" Phrase (hu): unknown placeholder {target.ins}: this line names only obj",
           "verb \"talk\" Phrase (en): a '{' without its '}' (write '{{' for the brace itself)",
           "verb \"take\" Phrase: unknown form \"akk\" in {obj.akk}: no thing gives it",
           "item \"mug\" Forms: form \"ill\" is asked for by no phrase",
       }) {
    EXPECT_TRUE(has(p, want)) << want << "\nin:\n" << testing::PrintToString(p);
  }
  // The well-formed phrases and the forms they use say nothing.
  for (const std::string& s : p) {
    EXPECT_EQ(s.find("verb \"look\""), std::string::npos) << s;
    EXPECT_EQ(s.find("item \"key\""), std::string::npos) << s;
  }
}

}  // namespace
}  // namespace tolvane
