/*
 * Checks what actions and conditions tell a visitor about themselves: their kind, the names they
 * refer to, their texts and their children. A recorder turns each callback into a line, and the
 * tests compare the whole list, so order matters as much as content. Composites are followed in
 * run order through the visitor's default Child, while a visitor that overrides Child sees just
 * the direct children, including absent ones.
 */
#include "engine/model/visit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/queue.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"

namespace tolvane {
namespace {

// Writes every callback as one short line, recursing through the default Child.
class recorder : public ActionVisitor {
 public:
  // The kind is copied into a string because the view does not own its characters and the list
  // outlives the callback.
  void Kind(std::string_view k) override { out.push_back(std::string(k)); }
  void Name(RefKind k, const std::string& n) override {
    out.push_back(std::string(RefKindName(k)) + " " + n);
  }
  void Words(const Text& t) override { out.push_back("words " + t.In("en")); }
  void Opaque() override { out.push_back("opaque"); }
  std::vector<std::string> out;
};

std::vector<std::string> record(const ActionPtr& a) {
  recorder r;
  // Starting at Child instead of calling Visit on the action lets the root go through the same
  // path as nested children.
  r.Child(a);
  return r.out;
}

std::vector<std::string> record(const ConditionPtr& c) {
  recorder r;
  r.Child(c);
  return r.out;
}

using Lines = std::vector<std::string>;

TEST(Visit, EveryBuiltInActionNamesWhatItRefersTo) {
  struct Case {
    ActionPtr a;
    Lines want;
  };
  const Text hi{{"en", "hi"}};
  // Each expected list begins with the kind, which also labels a failing case. Slot numbers,
  // durations, positions and the value given to a variable are not reported, so those actions list
  // no more than their kind and names.
  const Case cases[] = {
      {Back(), {"Back"}},
      {ClearFlag("f"), {"ClearFlag", "flag cleared f"}},
      {SetFlag("f"), {"SetFlag", "flag set f"}},
      {SetVar("score", 3), {"SetVar", "variable set score"}},
      {Give("key"), {"Give", "item given key"}},
      {TakeAway("key"), {"TakeAway", "item taken away key"}},
      {GoTo("kitchen"), {"GoTo", "scene kitchen"}},
      {GotoNode("ask"), {"GotoNode", "dialog node ask"}},
      {EndDialog(), {"EndDialog"}},
      {RunDialog("cat"), {"RunDialog", "dialog cat"}},
      {PlaySound("sfx/door"), {"PlaySound", "sound sfx/door"}},
      {RunScript("intro"), {"RunScript", "script intro"}},
      {Say("cat", hi), {"Say", "speaker cat", "words hi"}},
      {ShowEnd(hi), {"ShowEnd", "words hi"}},
      {SaveSlot(1), {"SaveSlot"}},
      {LoadSlot(1), {"LoadSlot"}},
      {Wait(1), {"Wait"}},
      {Walk("player", {3, 4}), {"Walk", "character player"}},
      {Flash(hi), {"Flash", "words hi"}},
      {Custom([](Ctx&) { return StatusDone; }), {"Custom", "opaque"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record(c.a), c.want) << c.want.front();
  }
}

TEST(Visit, ConditionsNameWhatTheyRead) {
  EXPECT_EQ(record(Flag("lit")), (Lines{"Flag", "flag read lit"}));
  EXPECT_EQ(record(HasItem("mug")), (Lines{"HasItem", "item tested mug"}));
  EXPECT_EQ(record(Not(Flag("a"))), (Lines{"Not", "Flag", "flag read a"}));
  EXPECT_EQ(record(And(Flag("a"), HasItem("b"))),
            (Lines{"And", "Flag", "flag read a", "HasItem", "item tested b"}));
}

TEST(Visit, CompositesReportTheirChildrenInRunOrder) {
  // If takes its condition, one then-action and any further arguments as the else-branch. Two
  // else-actions are wrapped in a sequence, which is why a second "Seq" comes before TakeAway in
  // the expected list although none is written here.
  auto a = If(And(Flag("open"), Not(HasItem("mug"))), Seq(Give("mug"), SetFlag("took")),
              TakeAway("beans"), RunScript("sad"));
  EXPECT_EQ(record(a),
            (Lines{"If", "And", "Flag", "flag read open", "Not", "HasItem", "item tested mug",
                   "Seq", "Give", "item given mug", "SetFlag", "flag set took", "Seq", "TakeAway",
                   "item taken away beans", "RunScript", "script sad"}));
}

TEST(Visit, IfReportsAbsentBranchesSoThenAndElseStayApart) {
  // A visitor that sees the raw children can tell the then-branch from the else-branch.
  class childCounter : public ActionVisitor {
   public:
    // These overrides do not descend, so what is recorded is the direct children of the visited
    // action, with false for a null one.
    void Child(const ActionPtr& a) override { acts.push_back(a != nullptr); }
    void Child(const ConditionPtr& c) override { conds.push_back(c != nullptr); }
    std::vector<bool> acts, conds;
  };
  childCounter only_else;
  // Without the null then-branch being reported, this list would be just {true}, the same as for
  // an If that has a then-branch alone.
  If(nullptr, nullptr, SetFlag("e"))->Visit(only_else);
  EXPECT_EQ(only_else.conds, (std::vector<bool>{false}));
  EXPECT_EQ(only_else.acts, (std::vector<bool>{false, true}));
  childCounter only_then;
  // The omitted else-branch is still reported, as a null child in second place.
  If(Flag("x"), SetFlag("t"))->Visit(only_then);
  EXPECT_EQ(only_then.acts, (std::vector<bool>{true, false}));
}

TEST(Visit, ActionsAndConditionsAGameWroteItselfAreOpaque) {
  // Neither local class overrides Visit, so the result comes from the base classes: a general
  // kind, "action" or "condition", followed by opaque.
  class mine : public Action {
   public:
    // A null runner is enough here, since the action is visited and not started.
    RunnerPtr Start() const override { return nullptr; }
  };
  class myCond : public Condition {
   public:
    bool Eval(Ctx&) const override { return true; }
  };
  EXPECT_EQ(record(Seq(std::make_shared<mine>(), SetFlag("x"))),
            (Lines{"Seq", "action", "opaque", "SetFlag", "flag set x"}));
  EXPECT_EQ(record(Not(std::make_shared<myCond>())), (Lines{"Not", "condition", "opaque"}));
}

}  // namespace
}  // namespace tolvane
