/*
 * Checks the registry that keeps the game's records by name. Register adds a new name and ends the
 * process on a duplicate, while Set adds or replaces; both refuse an empty name. Plain records
 * such as scenes are handed out as copies, widgets as shared pointers to the registered object.
 * The fatal cases run as death tests, since they exit with code 1.
 */
#include "engine/model/manager.h"

#include <gtest/gtest.h>

#include "engine/item/item.h"
#include "engine/scene/scene.h"
#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

using testsupport::BareProbeWidget;

Scene scene(const std::string& name, const std::string& bg = "") {
  return Scene{.Name = name, .Background = bg};
}

std::vector<std::string> backgrounds(const Manager<Scene>& m) {
  std::vector<std::string> out;
  for (const auto& s : m.All()) out.push_back(s.Background);
  return out;
}

TEST(Manager, KeepsFirstRegistrationOrder) {
  Manager<Scene> m;
  EXPECT_EQ(m.Len(), 0);
  EXPECT_TRUE(m.Names().empty());
  EXPECT_TRUE(m.All().empty());

  // Names whose hash order differs from registration order.
  for (const char* n : {"zeta", "alpha", "mu", "beta", "omega"}) m.Register(scene(n, "bg"));
  // Replacing a record keeps its place: "alpha" stays second and only its background changes.
  m.Set(scene("alpha", "changed"));
  EXPECT_EQ(m.Names(), (std::vector<std::string>{"zeta", "alpha", "mu", "beta", "omega"}));
  EXPECT_EQ(m.Get("alpha").first.Background, "changed");
  EXPECT_EQ(backgrounds(m), (std::vector<std::string>{"bg", "changed", "bg", "bg", "bg"}));

  // For a name not yet known, Set appends, taking the count from five to six.
  m.Set(scene("delta"));
  EXPECT_EQ(m.Names().back(), "delta");
  EXPECT_EQ(m.Len(), 6);

  std::vector<std::string> seen;
  m.Each([&](const Scene& s) { seen.push_back(s.Name); });
  EXPECT_EQ(seen, m.Names());
}

TEST(Manager, RecordsAreCopies) {
  Manager<Scene> m;
  m.Register(scene("a", "one"));
  // Get returns the record together with a found flag. The record is a copy, so the edit below
  // reaches the manager only when it is handed back through Set.
  auto [got, ok] = m.Get("a");
  ASSERT_TRUE(ok);
  got.Background = "two";
  EXPECT_EQ(m.MustGet("a").Background, "one");
  auto all = m.All();
  all[0].Background = "three";
  EXPECT_EQ(m.Get("a").first.Background, "one");
  m.Set(got);
  EXPECT_EQ(m.Get("a").first.Background, "two");
}

TEST(Manager, MissingNames) {
  Manager<Scene> m;
  m.Register(scene("a", "bg"));
  // A miss is an ordinary result here: a blank record and false. Find answers with null and Has
  // with false, while MustGet ends the process, as the death test at the end shows.
  auto [got, ok] = m.Get("nope");
  EXPECT_FALSE(ok);
  EXPECT_TRUE(got.Name.empty());
  EXPECT_TRUE(got.Background.empty());
  EXPECT_FALSE(m.Has("nope"));
  EXPECT_TRUE(m.Has("a"));
  EXPECT_EQ(m.Find("nope"), nullptr);
}

TEST(Manager, WidgetsAreSharedReferences) {
  Manager<Widget> m;
  auto w = std::make_shared<BareProbeWidget>("panel", nullptr);
  m.Register(w);
  auto [got, ok] = m.Get("panel");
  ASSERT_TRUE(ok);
  EXPECT_EQ(got.get(), w.get());
  UICtx ctx;
  // Ticking through the pointer from Get raises the counter seen through the test's own pointer,
  // so both name one widget.
  got->Tick(ctx);
  EXPECT_EQ(w->ticks, 1);
  EXPECT_EQ(m.Get("missing").first, nullptr);
}

using ManagerDeathTest = ::testing::Test;

// Each statement runs in a child process, so its exit does not stop the tests that follow. The
// patterns match the child's stderr; only the first is anchored at both ends and so checks the
// date and that nothing else is printed.
TEST(ManagerDeathTest, FatalMessages) {
  // The fatal line is dated, then the fixed message.
  EXPECT_EXIT(
      {
        Manager<Item> m;
        m.Register(Item{.Name = "key"});
        m.Register(Item{.Name = "key"});
      },
      ::testing::ExitedWithCode(1),
      "^[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
      "tolvane: Register: duplicate item name: key\n$");
  EXPECT_EXIT(
      {
        Manager<Scene> m;
        m.Register(scene("a"));
        m.Register(scene("a"));
      },
      ::testing::ExitedWithCode(1), "tolvane: Register: duplicate scene name: a\n");
  // Widgets are called "entity" in the message, where items and scenes go by their own kind.
  EXPECT_EXIT(
      {
        Manager<Widget> m;
        m.Register(std::make_shared<BareProbeWidget>("a", nullptr));
        m.Register(std::make_shared<BareProbeWidget>("a", nullptr));
      },
      ::testing::ExitedWithCode(1), "tolvane: Register: duplicate entity name: a\n");
  EXPECT_EXIT(Manager<Scene>().Register(scene("")), ::testing::ExitedWithCode(1),
              "tolvane: Register: empty Name on scene\n");
  // Set reports an empty name with the same text as Register, prefix included.
  EXPECT_EXIT(Manager<Scene>().Set(scene("")), ::testing::ExitedWithCode(1),
              "tolvane: Register: empty Name on scene\n");
  EXPECT_EXIT(Manager<Widget>().Register(std::make_shared<BareProbeWidget>("", nullptr)),
              ::testing::ExitedWithCode(1), "tolvane: Register: empty Name on entity\n");
  EXPECT_EXIT((void)Manager<Scene>().MustGet("kitchen"), ::testing::ExitedWithCode(1),
              "tolvane: MustGet: unknown name: kitchen\n");
}

}  // namespace
}  // namespace tolvane
