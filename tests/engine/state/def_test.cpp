/*
 * Exercises State on its own, without a Game: flags, variables and the visit and talk counters,
 * each test starting from a new state.
 */
#include "engine/state/state.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(State, FlagsAreRemovedWhenCleared) {
  State s = NewState();
  EXPECT_FALSE(s.Flag("a"));
  s.SetFlag("a");
  EXPECT_TRUE(s.Flag("a"));
  s.ClearFlag("a");
  EXPECT_FALSE(s.Flag("a"));
  // Clearing erases the map entry instead of storing false, so a cleared flag leaves nothing
  // behind.
  EXPECT_EQ(s.flags.count("a"), 0u);
  s.ClearFlag("never");
  EXPECT_TRUE(s.flags.empty());
  // A stored false (as a save file may hold) reads false.
  s.flags["off"] = false;
  EXPECT_FALSE(s.Flag("off"));
}

TEST(State, VariablesHoldAnyKind) {
  State s;
  EXPECT_TRUE(s.Var("score").IsNil());
  s.SetVar("score", 100);
  EXPECT_EQ(std::get<long long>(s.Var("score")), 100);
  // Setting a name again replaces both value and type, so "score" still counts once among the five
  // names at the end.
  s.SetVar("score", "many");
  EXPECT_EQ(std::get<std::string>(s.Var("score")), "many");
  s.SetVar("f", 2.5);
  s.SetVar("b", true);
  s.SetVar("t", Text{{"hu", "reggel"}});
  s.SetVar("list", ValueList{1, "x"});
  EXPECT_EQ(std::get<double>(s.Var("f")), 2.5);
  EXPECT_EQ(std::get<bool>(s.Var("b")), true);
  EXPECT_EQ(std::get<Text>(s.Var("t")).In("hu"), "reggel");
  EXPECT_EQ(std::get<ValueList>(s.Var("list")).size(), 2u);
  EXPECT_EQ(s.vars.size(), 5u);
}

TEST(State, Counters) {
  State s;
  EXPECT_EQ(s.Visited("kitchen"), 0);
  s.NoteVisit("kitchen");
  s.NoteVisit("kitchen");
  EXPECT_EQ(s.Visited("kitchen"), 2);
  EXPECT_EQ(s.Talked("start:0"), 0);
  s.NoteTalked("start:0");
  EXPECT_EQ(s.Talked("start:0"), 1);
  // Counts are kept per key: "start:0" leaves "start:1" at zero.
  EXPECT_EQ(s.Talked("start:1"), 0);
}

}  // namespace
}  // namespace tolvane
