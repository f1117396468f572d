#include "engine/action/instant.h"
#include "engine/asset/audio.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

// The sound plays on by itself; the action does not wait for it.
class playSoundAction final : public instantAction {
 public:
  explicit playSoundAction(std::string name) : name(std::move(name)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("PlaySound");
    v.Name(RefSound, name);
  }

 protected:
  Status run(Game& g) const override {
    AudioOf(g).PlaySound(name);
    return StatusDone;
  }

 private:
  std::string name;
};

}  // namespace

ActionPtr PlaySound(const std::string& name) {
  return std::make_shared<playSoundAction>(name);
}

}  // namespace tolvane
