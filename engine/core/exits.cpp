#include "engine/core/game.h"
#include "engine/core/runtime.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"
#include "engine/script/conditions.h"

namespace tolvane {

namespace {

// Travel through an exit that names where the player comes in: GoTo, or Back when to is empty,
// with the arrival handed to the scene change. Tools read it as the GoTo or Back it is.
class travelAction final : public Action {
 public:
  travelAction(std::string to, arrival in) : to(std::move(to)), in(in) {}
  RunnerPtr Start() const override { return std::make_shared<runner>(to, in); }
  void Visit(ActionVisitor& v) const override {
    if (to.empty()) {
      v.Kind("Back");
      return;
    }
    v.Kind("GoTo");
    v.Name(RefScene, to);
  }

 private:
  class runner final : public Runner {
   public:
    runner(std::string to, arrival in) : to(std::move(to)), in(in) {}
    Status Tick(Ctx& ctx) override {
      Game& g = *ctx.Game;
      // A copy: the scene change rewrites the previous scene.
      const std::string target = to.empty() ? g.rt().scene.previous : to;
      if (!target.empty()) changeScene(g, target, in);
      return StatusDone;
    }

   private:
    std::string to;
    arrival in;
  };

  std::string to;
  arrival in;
};

}  // namespace

Hotspot Exit::hotspot(Game& g) const {
  ActionPtr travel = !Arrive ? (To.empty() ? Back() : GoTo(To))
                             : std::make_shared<travelAction>(To, arrival{*Arrive, ArriveFace});
  if (!Sound.empty()) travel = Seq(PlaySound(Sound), travel);
  if (!Needs.empty()) {
    std::vector<ActionPtr> els;
    if (Blocked) els.push_back(Blocked);
    travel = If(Flag(Needs), travel, els);
  }
  Hotspot h;
  h.Name = ExitName(*this);
  h.Label = Label;
  h.Forms = Forms;
  h.Area = Area ? Area : ExitSideArea(Side, g.SceneArea());
  h.Cursor = CursorExit;
  h.OnLook = OnLook ? OnLook : (g.ExitLook ? g.ExitLook(*this) : nullptr);
  h.OnUse = travel;
  h.OnTake = OnTake ? OnTake : (g.ExitTake ? g.ExitTake(*this) : nullptr);
  h.WalkTo = WalkTo;
  h.Face = Face;
  return h;
}

void resolveDerived(Game& g) {
  for (const std::string& name : g.SceneManager->Names()) {
    // A copy of the callable: it may touch the registry while it runs.
    auto derived = g.SceneManager->MustRef(name).Derived;
    if (!derived) continue;
    std::vector<Exit> extra = derived(g);
    if (extra.empty()) continue;
    Scene s = g.SceneManager->MustGet(name);
    s.Exits.insert(s.Exits.end(), extra.begin(), extra.end());
    g.SceneManager->Set(std::move(s));
  }
}

}  // namespace tolvane
