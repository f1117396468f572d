/*
 * Builds an action that shows one line through FlashLine and finishes at once, without waiting for
 * the line to go.
 */
#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class flashAction final : public instantAction {
 public:
  explicit flashAction(Text text) : text(std::move(text)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("Flash");
    v.Words(text);
  }

 protected:
  Status run(Game& g) const override {
    // The Text itself is handed on, not a string made when the action was built.
    FlashLine(g, text);
    return StatusDone;
  }

 private:
  Text text;
};

}  // namespace

ActionPtr Flash(Text text) {
  return std::make_shared<flashAction>(std::move(text));
}

}  // namespace tolvane
