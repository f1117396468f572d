/*
 * Checks the list of item names a player carries: it keeps the order of adding, holds a name once,
 * and has at most one selected name, which must be held. Most tests use a bare Inventory with no
 * game around it, since it stores names and does not look them up. The last test needs a game,
 * because a label comes from the registered item.
 */
#include "engine/item/inventory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/game_fixture.h"

namespace tolvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Inventory, AddKeepsOrderWithoutDuplicates) {
  Inventory inv = NewInventory();
  EXPECT_THAT(inv.Items(), IsEmpty());
  inv.Add("key");
  inv.Add("mug");
  // The second add is ignored and the name keeps its first place; it does not move to the end.
  inv.Add("key");
  EXPECT_THAT(inv.Items(), ElementsAre("key", "mug"));
  EXPECT_TRUE(inv.Has("mug"));
  EXPECT_FALSE(inv.Has("beans"));
}

TEST(Inventory, RemoveKeepsTheOthersInOrder) {
  Inventory inv;
  for (const char* n : {"a", "b", "c"}) inv.Add(n);
  inv.Remove("b");
  EXPECT_THAT(inv.Items(), ElementsAre("a", "c"));
  // Removing a name that is not held leaves the list as it is.
  inv.Remove("zzz");
  EXPECT_THAT(inv.Items(), ElementsAre("a", "c"));
}

TEST(Inventory, RemovingTheSelectedItemClearsTheSelection) {
  Inventory inv;
  inv.Add("key");
  inv.Add("mug");
  inv.Select("key");
  inv.Remove("mug");
  EXPECT_EQ(inv.Selected(), "key");
  inv.Remove("beans");  // not held: nothing changes, not even the selection
  EXPECT_EQ(inv.Selected(), "key");
  inv.Remove("key");
  EXPECT_EQ(inv.Selected(), "");
  EXPECT_THAT(inv.Items(), IsEmpty());
}

TEST(Inventory, SelectOnlyWhatIsHeld) {
  Inventory inv;
  inv.Add("key");
  inv.Select("key");
  inv.Select("mug");  // not held
  EXPECT_EQ(inv.Selected(), "key");
  inv.Select("key");  // again: stays selected
  EXPECT_EQ(inv.Selected(), "key");
  // An empty name clears the selection, while a name that is not held leaves it alone.
  inv.Select("");
  EXPECT_EQ(inv.Selected(), "");
  inv.Select("mug");
  EXPECT_EQ(inv.Selected(), "");
}

TEST(Inventory, ItemsIsACopy) {
  Inventory inv;
  inv.Add("key");
  std::vector<std::string> copy = inv.Items();
  copy.push_back("mug");
  copy[0] = "changed";
  EXPECT_THAT(inv.Items(), ElementsAre("key"));
}

TEST(Inventory, CarriesUnregisteredNamesWithoutLimit) {
  Inventory inv;
  // None of these names is registered anywhere, and all fifty are kept.
  for (int i = 0; i < 50; ++i) inv.Add("thing" + std::to_string(i));
  ASSERT_EQ(inv.Items().size(), 50u);
  EXPECT_EQ(inv.Items()[49], "thing49");
}

TEST(ItemLabel, DescriptionOrTheName) {
  auto g = testsupport::MinimalGame();
  g->ItemManager->Register(Item{.Name = "key", .Description = {{"en", "Key"}, {"hu", "Kulcs"}}});
  g->ItemManager->Register(Item{.Name = "mug"});

  EXPECT_EQ(g->ItemLabel("key"), (Text{{"en", "Key"}, {"hu", "Kulcs"}}));
  // An item without a description and a name that was never registered both fall back to the name
  // itself.
  EXPECT_EQ(g->ItemLabel("mug"), plain("mug"));
  EXPECT_EQ(g->ItemLabel("ghost"), plain("ghost"));
  // The fallback text answers with the name in whatever language is asked for, here Hungarian.
  EXPECT_EQ(g->ItemLabel("mug").In("hu"), "mug");
}

}  // namespace
}  // namespace tolvane
