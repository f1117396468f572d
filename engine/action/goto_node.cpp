/*
 * Builds an action that moves the dialog to a named node in one tick.
 */
#include "engine/action/instant.h"
#include "engine/core/world.h"
#include "engine/model/visit.h"
#include "engine/script/actions.h"

namespace tolvane {
namespace {

class gotoNodeAction final : public instantAction {
 public:
  explicit gotoNodeAction(std::string node) : node(std::move(node)) {}
  void Visit(ActionVisitor& v) const override {
    v.Kind("GotoNode");
    v.Name(RefNode, node);
  }

 protected:
  Status run(Game& g) const override {
    // RunDialog runs a picked choice while its dialog is still open, so the jump acts on the
    // dialog being shown.
    gotoDialogNode(g, node);
    return StatusDone;
  }

 private:
  std::string node;
};

}  // namespace

ActionPtr GotoNode(const std::string& node) {
  return std::make_shared<gotoNodeAction>(node);
}

}  // namespace tolvane
