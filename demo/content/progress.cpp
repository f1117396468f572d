/*
 * Turns story steps into score and clock time. Progress() yields an action whose runner adds to
 * the score and minutes variables, then rebuilds the time text from the new total.
 */
#include <cstdio>

#include "demo/content/setup.h"
#include "engine/core/game.h"
#include "engine/model/visit.h"

namespace bogrevar {

using namespace tolvane;

namespace {

constexpr int kMorning = 7 * 60 + 23;  // the clock when he wakes

// For a save made before the clock had its own text.
const Text kClockFallback{{"hu", "Nap 1 - %s"}, {"en", "Day 1 - %s"}};

// A double is cut toward zero, so 2.9 counts as 2; a value of another type counts as 0.
long long whole(const Value& v) {
  if (const auto* i = std::get_if<long long>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<long long>(*d);
  return 0;
}

class progressAction final : public Action, public Runner {
 public:
  progressAction(int points, int minutes) : points(points), minutes(minutes) {}
  // Each start gets its own runner, so one action can sit in several handlers.
  RunnerPtr Start() const override { return std::make_shared<progressAction>(points, minutes); }
  void Visit(ActionVisitor& v) const override {
    v.Kind("Progress");
    v.Name(RefVarRead, "clock");
    v.Name(RefVarSet, "score");
    v.Name(RefVarSet, "minutes");
    v.Name(RefVarSet, "time");
  }
  Status Tick(Ctx& ctx) override {
    State& s = ctx.Game->State;
    s.SetVar("score", whole(s.Var("score")) + points);
    const long long spent = whole(s.Var("minutes")) + minutes;
    s.SetVar("minutes", spent);
    // With 20 minutes spent, 443 + 20 = 463, which gives "07:43"; hours wrap at 24.
    const long long at = kMorning + spent;
    char hhmm[16];
    std::snprintf(hhmm, sizeof hhmm, "%02lld:%02lld", at / 60 % 24, at % 60);
    const Value clock = s.Var("clock");
    const Text* pattern = std::get_if<Text>(&clock);
    s.SetVar("time", Format(pattern ? *pattern : kClockFallback, {std::string(hhmm)}));
    return StatusDone;
  }

 private:
  int points, minutes;
};

}  // namespace

// Progress(0, 0) adds nothing but still writes the time text, which is how the intro shows 07:23
// at the start.
ActionPtr Progress(int points, int minutes) {
  return std::make_shared<progressAction>(points, minutes);
}

}  // namespace bogrevar
