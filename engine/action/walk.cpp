#include "engine/action/queue.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class walkAction final : public Action, public std::enable_shared_from_this<walkAction> {
 public:
  walkAction(std::string character, Point to) : character(std::move(character)), to(to) {}
  RunnerPtr Start() const override;
  void Visit(ActionVisitor& v) const override {
    v.Kind("Walk");
    v.Name(RefCharacter, character);
  }

  std::string character;
  Point to;
};

class walkRunner final : public Runner {
 public:
  explicit walkRunner(std::shared_ptr<const walkAction> spec) : spec(std::move(spec)) {}

  // The walk order always leaves the character moving; it stops in the characters' step after
  // this tick at the earliest, so a placed character finishes on the second tick or later.
  Status Tick(Ctx& ctx) override {
    Game& g = *ctx.Game;
    if (!started) {
      started = true;
      walkCharacter(g, spec->character, spec->to);
    }
    // Also false for a character not placed in the world.
    return characterMoving(g, spec->character) ? StatusRunning : StatusDone;
  }

 private:
  std::shared_ptr<const walkAction> spec;
  bool started = false;
};

RunnerPtr walkAction::Start() const {
  return std::make_shared<walkRunner>(shared_from_this());
}

}  // namespace

ActionPtr Walk(const std::string& character, Point to) {
  return std::make_shared<walkAction>(character, to);
}

}  // namespace tolvane
