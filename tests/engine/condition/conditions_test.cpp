#include "engine/script/conditions.h"

#include <gtest/gtest.h>

#include "engine/core/game.h"
#include "engine/core/world.h"
#include "tests/support/game_fixture.h"

namespace tolvane {
namespace {

using namespace testsupport;

TEST(Conditions, FlagAndHasItem) {
  auto g = New(Game{});
  Ctx ctx = makeCtx(*g);
  auto flag = Flag("a");
  auto key = HasItem("key");
  EXPECT_FALSE(flag->Eval(ctx));
  EXPECT_FALSE(key->Eval(ctx));
  g->State.SetFlag("a");
  g->Inventory.Add("key");
  EXPECT_TRUE(flag->Eval(ctx));
  EXPECT_TRUE(key->Eval(ctx));
  g->Inventory.Remove("key");
  EXPECT_FALSE(key->Eval(ctx));
  // Read through the context's game, so a replaced state counts.
  g->State = NewState();
  EXPECT_FALSE(flag->Eval(ctx));
  EXPECT_TRUE(Not(flag)->Eval(ctx));
}

TEST(Conditions, AndStopsAtTheFirstFalse) {
  auto g = New(Game{});
  Ctx ctx = makeCtx(*g);
  int asked = 0;
  auto counted = When([&](Ctx&) {
    ++asked;
    return true;
  });
  EXPECT_TRUE(And()->Eval(ctx));
  EXPECT_FALSE(And(Flag("a"), counted)->Eval(ctx));
  EXPECT_EQ(asked, 0);
  g->State.SetFlag("a");
  EXPECT_TRUE(And(Flag("a"), counted)->Eval(ctx));
  EXPECT_EQ(asked, 1);
  // Disjunction as Not(And(Not ...)).
  auto either = Not(And(Not(Flag("x")), Not(Flag("a"))));
  EXPECT_TRUE(either->Eval(ctx));
  g->State.ClearFlag("a");
  EXPECT_FALSE(either->Eval(ctx));
}

TEST(Conditions, AbsentPartsReadAsFalse) {
  auto g = New(Game{});
  Ctx ctx = makeCtx(*g);
  EXPECT_TRUE(Not(nullptr)->Eval(ctx));
  EXPECT_FALSE(And(nullptr)->Eval(ctx));
  EXPECT_FALSE(And(Not(Flag("a")), nullptr)->Eval(ctx));
}

}  // namespace
}  // namespace tolvane
