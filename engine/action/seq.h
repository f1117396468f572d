// The sequence action, visible so that other composites can recognise and flatten it.
#pragma once

#include <memory>
#include <vector>

#include "engine/model/action.h"

namespace tolvane {

class seqAction final : public Action, public std::enable_shared_from_this<seqAction> {
 public:
  // Takes the entries as given by Seq: absent ones are dropped and nested sequences are spliced
  // in, so children is always flat and free of nulls.
  explicit seqAction(const std::vector<ActionPtr>& actions);
  RunnerPtr Start() const override;
  void Visit(ActionVisitor& v) const override;

  const std::vector<ActionPtr>& Children() const { return children; }

 private:
  std::vector<ActionPtr> children;
};

}  // namespace tolvane
