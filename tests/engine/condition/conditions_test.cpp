/*
 * Builds script conditions and evaluates them against a fresh game through a context made from it.
 * Flags, items, variables and visits are changed between evaluations to show that a condition
 * reads the game anew each time. The combining conditions are checked for where they stop asking
 * and for what they make of empty or null parts. At the end a visitor records how conditions
 * describe themselves.
 */
#include "engine/script/conditions.h"

#include <gtest/gtest.h>

#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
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

// The counting condition returns true and notes each time it is asked, so the count shows whether
// And went past its first part. With no parts at all, And is true.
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
  // Not(Flag("a")) is true here, so And really gets as far as the null part and fails on it.
  EXPECT_FALSE(And(Not(Flag("a")), nullptr)->Eval(ctx));
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// The mirror of And: no parts give false, and a null part is passed over as false. The counting
// condition returns false here, so Or has to go on to the flag behind it.
TEST(Conditions, OrStopsAtTheFirstTrueAndIsFalseForNone) {
  auto g = New(Game{});
  Ctx ctx = makeCtx(*g);
  int asked = 0;
  auto counted = When([&](Ctx&) {
    ++asked;
    return false;
  });
  EXPECT_FALSE(Or()->Eval(ctx));
  EXPECT_FALSE(Or(nullptr, Flag("a"))->Eval(ctx));
  g->State.SetFlag("a");
  EXPECT_TRUE(Or(Flag("a"), counted)->Eval(ctx));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(Or(counted, Flag("a"))->Eval(ctx));
  EXPECT_EQ(asked, 1);
}

// Integers and doubles compare by their numeric value, but strings and bools never pass as
// numbers. An absent variable equals only an absent value: it is neither 0 nor at least 0.
TEST(Conditions, VariablesByValueWhateverTheNumbersKind) {
  struct Case {
    const char* name;
    Value stored;
    ConditionPtr cond;
    bool want;
  } cases[] = {
      {"absent at least 0", Value{}, VarAtLeast("v", 0), false},
      {"int at least equal", Value{3}, VarAtLeast("v", 3), true},
      {"int below", Value{2}, VarAtLeast("v", 3), false},
      {"double from a save", Value{3.0}, VarAtLeast("v", 2.5), true},
      {"string is no number", Value{"9"}, VarAtLeast("v", 1), false},
      {"bool is no number", Value{true}, VarAtLeast("v", 0), false},
      {"int equals double", Value{3.0}, VarEquals("v", 3), true},
      {"int differs", Value{4}, VarEquals("v", 3), false},
      {"string", Value{"many"}, VarEquals("v", "many"), true},
      {"string differs", Value{"many"}, VarEquals("v", "few"), false},
      {"text and string", Value{plain("many")}, VarEquals("v", "many"), true},
      {"string is not a number", Value{"3"}, VarEquals("v", 3), false},
      {"bool", Value{true}, VarEquals("v", true), true},
      {"bool is not 1", Value{true}, VarEquals("v", 1), false},
      {"absent equals absent", Value{}, VarEquals("v", Value{}), true},
      {"absent is not 0", Value{}, VarEquals("v", 0), false},
      {"a list equals nothing", Value{ValueList{Value{1}}},
       VarEquals("v", Value{ValueList{Value{1}}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = New(Game{});
    // An empty Value in the table stands for a variable that was never set, so it is left out of
    // the state instead of being stored.
    if (!c.stored.IsNil()) g->State.SetVar("v", c.stored);
    Ctx ctx = makeCtx(*g);
    EXPECT_EQ(c.cond->Eval(ctx), c.want);
  }
}

TEST(Conditions, VisitedReadsTheVisitCounter) {
  auto g = New(Game{});
  Ctx ctx = makeCtx(*g);
  auto hall = Visited("hall");
  EXPECT_FALSE(hall->Eval(ctx));
  g->State.NoteVisit("hall");
  EXPECT_TRUE(hall->Eval(ctx));
  EXPECT_FALSE(Visited("cellar")->Eval(ctx));
}

// What the tools read of them.
class names final : public ActionVisitor {
 public:
  // The view is copied into a string because the list outlives the call and the text behind the
  // view might not.
  void Kind(std::string_view k) override { out.push_back(std::string(k)); }
  void Name(RefKind k, const std::string& n) override {
    out.push_back(std::string(RefKindName(k)) + " " + n);
  }
  void Opaque() override { out.push_back("opaque"); }
  std::vector<std::string> out;
};

TEST(Conditions, DescribeWhatTheyRead) {
  names v;
  // Each condition reports its kind first and then the name it reads, and Or's parts follow it in
  // the order given. Flag("f") therefore yields "Flag" and then "flag read f".
  v.Child(Or(VarAtLeast("score", 10), VarEquals("mood", "calm"), Visited("hall"), Flag("f")));
  EXPECT_EQ(v.out, (std::vector<std::string>{"Or", "VarAtLeast", "variable read score", "VarEquals",
                                             "variable read mood", "Visited", "scene tested hall",
                                             "Flag", "flag read f"}));
}

}  // namespace
}  // namespace tolvane
