/*
 * Builds a game from an empty Game and pins the verbs that New gives it: four names in this order,
 * each with an English and a Hungarian label and no Default. The size is asserted first because
 * the loop indexes Names() by the positions of the expected table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game.h"
#include "engine/verb/verb.h"

namespace tolvane {
namespace {

TEST(DefaultVerbs, FourInOrderWithLabelsAndNoDefault) {
  auto g = New(Game{});
  struct Want {
    std::string name, en, hu;
  };
  const std::vector<Want> want = {{"look", "Look at", "Nézd"},
                                  {"use", "Use", "Használd"},
                                  {"talk", "Talk to", "Beszélj"},
                                  {"take", "Take", "Vedd fel"}};
  ASSERT_EQ(g->VerbManager->Names().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(g->VerbManager->Names()[i], want[i].name);
    const Verb& v = g->VerbManager->MustRef(want[i].name);
    EXPECT_EQ(v.Label.In("en"), want[i].en);
    EXPECT_EQ(v.Label.In("hu"), want[i].hu);
    EXPECT_EQ(v.Default, nullptr);
  }
}

}  // namespace
}  // namespace tolvane
